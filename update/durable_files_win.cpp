/*
 * Makes the updater's changes to an install folder on Windows. ContainChangesIn sets the shared
 * root, and from then on each operation that creates, opens, renames or deletes something first
 * goes through CheckWay, which refuses a path outside the root or one that passes a link. These
 * functions return 0 or a system code. NewFile is used in order: Create or Append, then Write as
 * often as needed, then Finish, which is what flushes the bytes.
 */
#include <windows.h>

#include <mutex>

#include "common/utf8.h"
#include "update/durable_files.h"

namespace tarvelo {
namespace {

// Guards root. Root() hands out a copy, so the lock is not held while the file system is being
// asked.
std::mutex rootMutex;
std::string root;  // the install folder, without a trailing separator

std::string Root() {
  std::lock_guard lock(rootMutex);
  return root;
}

// The separator after the prefix matters: with folder C:\app, the path C:\apple\x shares the first
// six characters but is not below it. The folder itself is not below itself either, and an empty
// folder has nothing below it. Letter case counts.
bool IsBelow(const std::string& path, const std::string& folder) {
  return !folder.empty() && path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
         (path[folder.size()] == '\\' || path[folder.size()] == '/');
}

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(Utf8ToWide(path).c_str()); }

bool IsReparsePoint(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Windows has no call that opens a name relative to an open folder without the native
// API, so each folder on the way is checked right before the call that passes it.
int CheckWay(const std::string& path) {
  // Until ContainChangesIn has run, the root is empty and every path is refused here.
  if (!IsBelow(path, Root())) return ERROR_ACCESS_DENIED;
  return LinkOnTheWay(path).empty() ? 0 : kLinkOnTheWay;
}

int LastError() { return static_cast<int>(GetLastError()); }

}  // namespace

void ContainChangesIn(const std::string& installFolder) {
  std::string trimmed = installFolder;
  while (trimmed.size() > 3 && (trimmed.back() == '\\' || trimmed.back() == '/')) trimmed.pop_back();
  std::lock_guard lock(rootMutex);
  root = trimmed;
}

std::string LinkOnTheWay(const std::string& path) {
  const std::string folder = Root();
  if (!IsBelow(path, folder)) return "";
  // Starts after the root's own separator and stops before the last name, so neither of those is
  // examined. For root C:\app and path C:\app\a\b.txt only C:\app\a is looked up; a caller that
  // cares about the last name asks IsLink.
  for (size_t stop = path.find_first_of("\\/", folder.size() + 1); stop != std::string::npos;
       stop = path.find_first_of("\\/", stop + 1)) {
    const std::string upTo = path.substr(0, stop);
    const DWORD attributes = AttributesOf(upTo);
    if (attributes == INVALID_FILE_ATTRIBUTES) return "";
    if (IsReparsePoint(attributes)) return upTo;
  }
  return "";
}

bool IsLink(const std::string& path) { return IsReparsePoint(AttributesOf(path)); }

int MakeFolder(const std::string& path) {
  if (int error = CheckWay(path)) return error;
  if (CreateDirectoryW(Utf8ToWide(path).c_str(), nullptr)) return 0;
  // Taken before AttributesOf, whose own system call can replace the thread's last error.
  const int error = LastError();
  const DWORD attributes = AttributesOf(path);
  const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                      !IsReparsePoint(attributes);
  // A real folder already there counts as success, so making it twice is harmless. A file or a
  // link with that name keeps the error.
  return error == ERROR_ALREADY_EXISTS && folder ? 0 : error;
}

int RemoveEmptyFolder(const std::string& path) {
  if (int error = CheckWay(path)) return error;
  return RemoveDirectoryW(Utf8ToWide(path).c_str()) ? 0 : LastError();
}

int UnlinkFile(const std::string& path) {
  if (int error = CheckWay(path)) return error;
  return DeleteFileW(Utf8ToWide(path).c_str()) ? 0 : LastError();
}

int RenameReplacing(const std::string& from, const std::string& to) {
  if (int error = CheckWay(from)) return error;
  if (int error = CheckWay(to)) return error;
  return MoveFileExW(Utf8ToWide(from).c_str(), Utf8ToWide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : LastError();
}

// Reports success without touching the folder, so the shared code can flush on every system. A
// rename asks for its own durability with MOVEFILE_WRITE_THROUGH.
int FlushFolder(const std::string&) { return 0; }

void CopyPermissions(const std::string&, const std::string&) {}

// DeleteFileW refuses a file marked read-only. Just that bit is cleared, and the other attributes
// stay.
void MakeRemovable(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetFileAttributesW(Utf8ToWide(path).c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
}

NewFile::~NewFile() {
  if (handle_) CloseHandle(handle_);
}

int NewFile::Create(const std::string& path) {
  if (int error = CheckWay(path)) return error;
  const std::wstring wide = Utf8ToWide(path);
  // The old name is deleted, not truncated: were it one of several hard links, truncating would
  // empty the others too. CREATE_NEW below then fails if the name has come back in between.
  if (!DeleteFileW(wide.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) return LastError();
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  handle_ = file;
  return 0;
}

int NewFile::Append(const std::string& path) {
  if (int error = CheckWay(path)) return error;
  // Readers allowed: what the file holds is read back for its digest while it is held.
  HANDLE file = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  // Stored before the checks below, so that the destructor closes the handle when one of them
  // returns early.
  handle_ = file;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return LastError();
  // A second name would let the download write into a file someone else keeps.
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
      info.nNumberOfLinks != 1) {
    return ERROR_ACCESS_DENIED;
  }
  LARGE_INTEGER end{};
  if (!SetFilePointerEx(file, end, nullptr, FILE_END)) return LastError();
  return 0;
}

int NewFile::Write(const void* bytes, size_t length) {
  const char* next = static_cast<const char*>(bytes);
  while (length > 0) {
    // WriteFile takes a 32-bit length, so a larger buffer goes in pieces of at most 1 GiB: 2.5 GiB
    // is asked for as 1, 1 and 0.5.
    DWORD chunk = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
    DWORD put = 0;
    if (!WriteFile(handle_, next, chunk, &put, nullptr)) return LastError();
    next += put;
    length -= put;
  }
  return 0;
}

// Needs an open handle. The first error is the one kept, and the handle is cleared even on failure
// so that the destructor does not close it again.
int NewFile::Finish() {
  int error = FlushFileBuffers(handle_) ? 0 : LastError();
  if (!CloseHandle(handle_) && error == 0) error = LastError();
  handle_ = nullptr;
  return error;
}

}  // namespace tarvelo
