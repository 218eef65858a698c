// The parts of the file-system layer that both platforms share.
#include "common/file_system.h"

#include <algorithm>
#include <chrono>
#include <limits>

#ifdef TARVELO_FAULT_SEAM
#include <atomic>
#endif

namespace tarvelo {

#ifdef TARVELO_FAULT_SEAM
namespace {

// Made on first use, so a fault can be installed whatever the order in which static objects start.
ReadFault& InstalledReadFault() {
  static ReadFault fault;
  return fault;
}

// Atomic, so one thread may shift the clock while others ask for the time.
std::atomic<int64_t> clockShift{0};

}  // namespace
#endif

std::string NativePath(std::string path) {
#ifdef _WIN32
  std::replace(path.begin(), path.end(), '/', '\\');
#endif
  return path;
}

std::string_view LastPathComponent(std::string_view path) {
  const size_t separator = path.find_last_of(kPathSeparators);
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

#ifdef TARVELO_FAULT_SEAM
void InstallReadFault(ReadFault fault) { InstalledReadFault() = std::move(fault); }
#endif

void ReadOnlyFile::NoteOpened([[maybe_unused]] const std::string& path, int64_t length) {
  position_ = 0;
  lengthAtOpen_ = length;
#ifdef TARVELO_FAULT_SEAM
  // The path is taken at this moment: a fault installed later does not touch a file noted before
  // it.
  faultPath_ = InstalledReadFault() ? path : std::string();
#endif
}

bool ReadOnlyFile::ReadFails([[maybe_unused]] int64_t offset) const {
#ifdef TARVELO_FAULT_SEAM
  // The fault is looked up again, since it may have been removed after the path was kept, and
  // calling an empty std::function throws.
  return !faultPath_.empty() && InstalledReadFault() && InstalledReadFault()(faultPath_, offset);
#else
  return false;
#endif
}

// With maxBytes 10 and bytes empty, the first read asks for 11. If it gets 10, room falls to 0 and
// the next read asks for 1: getting 0 means the file ends there, getting 1 means TooLarge. What
// bytes held before the call counts toward the bound, and chunks already appended stay there on a
// failure.
BoundedRead ReadRestUpTo(ReadOnlyFile& file, int64_t maxBytes, std::string& bytes) {
  const int64_t size = file.Size();
  // Only saves regrowth; the loop trusts what it reads, not this size, which may be -1 or change
  // meanwhile.
  if (size > 0 && size <= maxBytes && static_cast<uint64_t>(size) <= std::numeric_limits<size_t>::max()) {
    bytes.reserve(static_cast<size_t>(size));
  }
  char chunk[65536];
  for (;;) {
    const int64_t room = maxBytes - static_cast<int64_t>(bytes.size());
    // Only when bytes came in already longer than maxBytes.
    if (room < 0) return BoundedRead::TooLarge;
    // One byte past the bound tells a file that ends there from a longer one.
    const int64_t got = file.Read(chunk, static_cast<size_t>(std::min<int64_t>(room + 1, sizeof chunk)));
    if (got < 0) return BoundedRead::Unreadable;
    if (got == 0) return BoundedRead::Read;
    if (got > room) return BoundedRead::TooLarge;
    bytes.append(chunk, static_cast<size_t>(got));
  }
}

BoundedRead ReadWholeFileUpTo(const std::string& path, int64_t maxBytes, std::string& bytes) {
  bytes.clear();
  ReadOnlyFile file;
  if (!file.Open(path)) return BoundedRead::Unreadable;
  // Refuses by the length at open; a file that grows afterwards is caught by the loop in
  // ReadRestUpTo.
  if (file.LengthAtOpen() > maxBytes) return BoundedRead::TooLarge;
  return ReadRestUpTo(file, maxBytes, bytes);
}

std::optional<FileReadError> OpenOrWhy(ReadOnlyFile& file, const std::string& path) {
  if (file.Open(path)) return std::nullopt;
  const int error = file.LastError();
  // The kind is asked only after a failed open, to explain it. A folder or a special file is its
  // own explanation and carries code 0.
  switch (GetFileKind(path)) {
    case FileKind::None: return FileReadError{FileReadFailure::Missing, error};
    case FileKind::Directory: return FileReadError{FileReadFailure::Folder, 0};
    case FileKind::Special: return FileReadError{FileReadFailure::NotRegularFile, 0};
    case FileKind::RegularFile: break;
  }
  return FileReadError{FileReadFailure::Unreadable, error};
}

std::optional<FileReadError> ReadWholeFileOrWhy(const std::string& path, std::string& bytes) {
  bytes.clear();
  ReadOnlyFile file;
  if (std::optional<FileReadError> error = OpenOrWhy(file, path)) return error;
  // A file the address space cannot hold (a 32-bit build's, past about 1 GiB) is refused
  // unread, not read until memory runs out.
  const auto most = static_cast<int64_t>(
      std::min<uint64_t>(bytes.max_size(), static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - 1)));
  // most stays one below the largest int64_t, so that room + 1 in ReadRestUpTo cannot overflow.
  if (file.LengthAtOpen() > most) return FileReadError{FileReadFailure::TooLarge, 0};
  switch (ReadRestUpTo(file, most, bytes)) {
    case BoundedRead::Read: return std::nullopt;
    case BoundedRead::Unreadable: return FileReadError{FileReadFailure::Unreadable, file.LastError()};
    case BoundedRead::TooLarge: break;
  }
  return FileReadError{FileReadFailure::TooLarge, 0};
}

// The optional holds an error, so an empty one means success. On failure bytes may hold a part of
// the file.
bool ReadWholeFile(const std::string& path, std::string& bytes) { return !ReadWholeFileOrWhy(path, bytes); }

#ifdef TARVELO_FAULT_SEAM
void ShiftFileClock(int64_t units) { clockShift = units; }
#endif

int64_t CurrentFileTime() {
  using FileTimeUnit = std::chrono::duration<int64_t, std::ratio<1, kFileTimeUnitsPerSecond>>;
  // Cast to the unit of file stamps, so the two compare directly: one second is 1000000000 units,
  // or 10000000 on Windows.
  int64_t now = std::chrono::duration_cast<FileTimeUnit>(std::chrono::system_clock::now().time_since_epoch()).count();
#ifdef _WIN32
  // A FILETIME counts from 1601, 11644473600 seconds before the system clock's 1970.
  now += int64_t{11644473600} * kFileTimeUnitsPerSecond;
#endif
#ifdef TARVELO_FAULT_SEAM
  now += clockShift;
#endif
  return now;
}

}  // namespace tarvelo
