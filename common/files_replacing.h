// Files that must change together, as the two halves of a key pair: every file is
// written beside its place first, and only when all are written do they take their
// places. When one cannot, those already placed get their old content back, so the
// places end with all new files or all old ones.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/file_system.h"

namespace tarvelo {

struct FileToWrite {
  std::string path;
  std::string_view bytes;
  FileReaders readers = FileReaders::AsBefore;
};

// An old file keeps a second name (a hard link) until every new one is in place, so a
// place is never empty and the old content is at hand to put back. False when anything
// failed: then no place has changed, unless putting an old file back failed too, in
// which case it is left under its second name beside its place.
bool WriteFilesReplacing(std::span<const FileToWrite> files);

}  // namespace tarvelo
