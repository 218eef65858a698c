// What `tarvelo-cli diff --json` writes and the tool's 比较列表… exports: one writer, so
// the two are the same bytes for the same lists.
#pragma once

#include <string>

#include "listfile/list_diff.h"

namespace tarvelo {

// {"added", "removed", "moved", "changed", "summary"}. The diff's download bytes must be
// known (see ListDiff::downloadBytes).
std::string FormatDiffJson(const ListDiff& diff);

}  // namespace tarvelo
