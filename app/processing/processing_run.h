// The processing run: turns the sources chosen in the processing window into rows of
// the update list, each with its relative name, feature digest, size and size text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/app_state.h"
#include "model/ui_port.h"
#include "digest/parallel_digest.h"
#include "scan/scan_digests.h"

namespace tarvelo {

// sources are full paths; rootText is the root box's text as typed. Asks first
// whether to empty a non-empty list (Enter answers No). The run is RunScan's: the files
// are walked first; jobs threads hash them while this thread appends the rows in walk
// order, pumping after each status text and each row, and every few hundredths of a
// second while it waits for a digest. The port hears the progress (files and bytes to
// read, from the first figure on) while the files are hashed, and a progress without
// total when the run ends, whichever way. With a cacheFolder, the root's cache there
// (ToolCacheFile) spares reading the files it vouches for, and is written again after
// the run. When a pump reports that the program is closing, the run stops there and
// touches the window no more. A run that ends with rows of unreadable files, with
// folders it could not list, with pipes, sockets or devices it left out, or with rows
// of files outside the root, says so in a warning box after its final status text.
// Returns how many files were read and how many taken from the cache.
DigestCounts ProcessSources(AppState& state, UiPort& port, const std::vector<std::string>& sources,
                            const std::string& rootText, int jobs = DefaultDigestJobs(),
                            const std::optional<std::string>& cacheFolder = std::nullopt);

}  // namespace tarvelo
