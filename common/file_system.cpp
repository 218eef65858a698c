// The parts of the file-system layer that both platforms share.
#include "common/file_system.h"

namespace tarvelo {
namespace {

ReadFault& InstalledReadFault() {
  static ReadFault fault;
  return fault;
}

}  // namespace

void InstallReadFault(ReadFault fault) { InstalledReadFault() = std::move(fault); }

void ReadOnlyFile::NoteOpened(const std::string& path, int64_t length) {
  position_ = 0;
  lengthAtOpen_ = length;
  faultPath_ = InstalledReadFault() ? path : std::string();
}

bool ReadOnlyFile::ReadFails(int64_t offset) const {
  return !faultPath_.empty() && InstalledReadFault() && InstalledReadFault()(faultPath_, offset);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  ReadOnlyFile file;
  if (!file.Open(path)) return false;
  bytes.clear();
  int64_t size = file.Size();
  // A file the address space cannot hold (a 32-bit build's, past about 1 GiB) is refused
  // unread, not read until memory runs out; its size would also wrap in size_t.
  if (size > static_cast<int64_t>(bytes.max_size())) return false;
  if (size > 0) bytes.reserve(static_cast<size_t>(size));
  char chunk[65536];
  for (;;) {
    int64_t got = file.Read(chunk, sizeof chunk);
    if (got < 0) return false;
    if (got == 0) return true;
    bytes.append(chunk, static_cast<size_t>(got));
  }
}

}  // namespace tarvelo
