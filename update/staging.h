// Bringing one file into the staging folder: copied from where it is (a folder's copy
// or the release's base), never more bytes than its row says, then checked against the
// row's size and digest. Only a file that passed counts as staged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/file_entry.h"

namespace tarvelo {

enum class StageProblem {
  Unreadable,  // the source cannot be opened or read
  TooLarge,    // the source holds more bytes than the row says
  Mismatch,    // the copy's size or digest is not the row's
  WriteFailed, // the staging folder took no file
};

struct StageFailure {
  StageProblem problem;
  std::string path;  // the source, or the staged file for WriteFailed
  int systemError = 0;
};

// bytesCopied grows by what was read from the source, also when the copy then fails.
std::optional<StageFailure> StageFile(const std::string& from, const std::string& staged, const FileEntry& row,
                                      int64_t& bytesCopied);

}  // namespace tarvelo
