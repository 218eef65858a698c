// Files and folders made by tests, removed when the test ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <utility>
#include <string>
#include <string_view>

#include "common/file_system.h"

namespace tarvelo::testing {

// A read fault installed for one scope, so a failing test leaves none behind.
class ScopedReadFault {
 public:
  explicit ScopedReadFault(ReadFault fault) { InstallReadFault(std::move(fault)); }
  ~ScopedReadFault() { InstallReadFault(nullptr); }
  ScopedReadFault(const ScopedReadFault&) = delete;
  ScopedReadFault& operator=(const ScopedReadFault&) = delete;
};

// The file clock shifted for one scope (see ShiftFileClock).
class ScopedFileClockShift {
 public:
  explicit ScopedFileClockShift(int64_t units) { ShiftFileClock(units); }
  ~ScopedFileClockShift() { ShiftFileClock(0); }
  ScopedFileClockShift(const ScopedFileClockShift&) = delete;
  ScopedFileClockShift& operator=(const ScopedFileClockShift&) = delete;
};

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // UTF-8 path of a name inside the folder ('/' separated names allowed).
  std::string Path(std::string_view name = {}) const;
  // Writes bytes, creating folders on the way; returns the UTF-8 path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  std::string WriteRepeated(std::string_view name, char byte, uint64_t count) const;
  std::string MakeFolder(std::string_view name) const;
#ifndef _WIN32
  // Special files: a named pipe, which blocks whoever opens it for reading until a
  // writer comes, and a socket bound and closed again. Return the path.
  std::string MakeFifo(std::string_view name) const;
  std::string MakeSocket(std::string_view name) const;
  std::string MakeLink(std::string_view name, const std::string& target) const;
#endif

 private:
  std::filesystem::path path_;
};

std::string ReadBytes(const std::string& utf8Path);
// Writes a whole file at a full path whose folder exists.
void WriteBytes(const std::string& utf8Path, std::string_view bytes);

// Rewrites a probe file in the folder until the file system gives it a change time after
// `after`, so that whatever changes next cannot share a change time taken before. False
// when the clock did not get there within seconds.
bool WaitForChangeTimePast(const TempFolder& temp, int64_t after);
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

}  // namespace tarvelo::testing
