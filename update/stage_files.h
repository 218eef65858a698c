// Every file of a plan brought into staging, each through StageFile or StageDownload and
// given a second try when the first fails. Up to the request's jobs files are staged at
// once, downloaded or copied. The report hears the files and bytes done while they run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/work_report.h"
#include "update/staging.h"
#include "update/update_plan.h"
#include "update/update_request.h"

namespace tarvelo {

struct StagedFiles {
  std::optional<StageFailure> failure;  // the first in the plan's order
  size_t failedAt = 0;
  std::vector<int64_t> bytesRead;  // per file of the plan, from its source
};

// The name in the staging folder of the plan's kth file.
std::string StagedName(size_t k);

StagedFiles StageFiles(const UpdateRequest& request, const std::vector<FileToStage>& items, WorkReport& report);

}  // namespace tarvelo
