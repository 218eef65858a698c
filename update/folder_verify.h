// What tarvelo-cli verify and the tool's 校验文件夹… share beyond the plan and the
// comparison: what a verify leaves out of the folder, the words of its findings and its
// JSON document, so the two report the same folder the same way, byte for byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "scan/list_verify.h"
#include "scan/source_walk.h"

namespace tarvelo {

// The updater's state folder of root and the command's own files (the list, the
// cache), also when they lie inside root: none of them is part of the folder.
SourcePathFilter VerifyLeaveOut(const std::string& root, const std::vector<std::optional<std::string>>& ownFiles);

// "changed", "missing", "unreadable", "duplicate", "unsafe", "extra".
const char* VerifyFindingWord(VerifyFinding finding);

// {"findings", "case", "summary"}; rows is the list's row count.
std::string VerifyJson(const VerifyReport& report, size_t rows);

}  // namespace tarvelo
