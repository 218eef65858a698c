/*
 * Does the durable file work through Win32, with UTF-8 paths widened for each call. Create or
 * Append opens the handle, Write fills the file, and Finish flushes, closes and clears the handle
 * so that the destructor does not close it again.
 */
#include <windows.h>

#include "common/utf8.h"
#include "update/durable_files.h"

namespace tarvelo {

bool MakeFolder(const std::string& path) {
  if (CreateDirectoryW(Utf8ToWide(path).c_str(), nullptr)) return true;
  DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveEmptyFolder(const std::string& path) { return RemoveDirectoryW(Utf8ToWide(path).c_str()) != 0; }

bool FlushFolder(const std::string&) { return true; }

void CopyPermissions(const std::string&, const std::string&) {}

NewFile::~NewFile() {
  if (handle_) CloseHandle(handle_);
}

int NewFile::Create(const std::string& path) {
  HANDLE file = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // Returns before handle_ is set, because the destructor takes any non-null value,
  // INVALID_HANDLE_VALUE included, for an open file.
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  handle_ = file;
  return 0;
}

int NewFile::Append(const std::string& path) {
  HANDLE file = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  handle_ = file;
  LARGE_INTEGER end{};
  // A distance of zero from FILE_END puts the first write after the last byte. handle_ is already
  // set, so the destructor closes the file if this fails.
  if (!SetFilePointerEx(file, end, nullptr, FILE_END)) return static_cast<int>(GetLastError());
  return 0;
}

int NewFile::Write(const void* bytes, size_t length) {
  const char* next = static_cast<const char*>(bytes);
  while (length > 0) {
    // WriteFile counts in a DWORD, which a 64-bit length can exceed; 3 GiB goes out as three
    // chunks of 1 GiB.
    DWORD chunk = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
    DWORD put = 0;
    if (!WriteFile(handle_, next, chunk, &put, nullptr)) return static_cast<int>(GetLastError());
    next += put;
    length -= put;
  }
  return 0;
}

int NewFile::Finish() {
  int error = FlushFileBuffers(handle_) ? 0 : static_cast<int>(GetLastError());
  if (!CloseHandle(handle_) && error == 0) error = static_cast<int>(GetLastError());
  handle_ = nullptr;
  return error;
}

}  // namespace tarvelo
