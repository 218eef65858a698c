// 校验文件夹…: the open list checked against a folder the user chooses, as
// `tarvelo-cli verify --extra` checks it, the result shown in the differences window.
#pragma once

#include <optional>
#include <string>

#include "digest/parallel_digest.h"
#include "model/app_state.h"
#include "model/ui_port.h"
#include "scan/scan_digests.h"

namespace tarvelo {

// Refused while a job runs and for an empty list. The plan, the own files left out and
// the comparison are the CLI's; the digests run on jobs threads while this thread pumps
// and shows the progress. With a cacheFolder the folder's cache there (ToolCacheFile)
// spares reading the files it vouches for and is written again after the run. A pump
// that says stop (Esc, or the program closing) ends the run without a report. Returns
// how many files were read and how many taken from the cache.
DigestCounts VerifyFolderCommand(AppState& state, UiPort& port, int jobs = DefaultDigestJobs(),
                                 const std::optional<std::string>& cacheFolder = std::nullopt);

}  // namespace tarvelo
