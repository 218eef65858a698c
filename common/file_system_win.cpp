/*
 * Does file work through Win32 calls. UTF-8 paths go through ToWidePath before they reach the file
 * functions, and errors are kept as GetLastError numbers. ReadOnlyFile owns one handle from Open
 * to Close, with null for closed, although CreateFileW itself signals failure by
 * INVALID_HANDLE_VALUE. WriteFileBeside creates and flushes a temporary file, which its caller
 * then moves into place with MoveFileReplacing or deletes with RemoveFile.
 */
#include <windows.h>
#include <winternl.h>

#include <algorithm>

#include "common/file_system.h"
#include "common/temporary_name.h"
#include "common/text.h"
#include "common/utf8.h"

namespace tarvelo {
namespace {

// Wide path for the file APIs; paths past MAX_PATH take the \\?\ form, which needs
// an absolute path with backslashes only.
std::wstring ToWidePath(const std::string& path) {
  std::wstring wide = Utf8ToWide(path);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  // MAX_PATH is 260, so paths from 248 characters on are converted. One that already has the
  // prefix is returned as it is, since a second prefix would spoil it.
  if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  // Asked with no buffer, the call returns the size with the terminating null; the second call
  // returns the length without it. A full path of 300 characters gives 301, then 300, and the
  // resize drops the null.
  DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::wstring full(needed, L'\0');
  DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  full.resize(length);
  // A network path needs its own form: \\server\share\f becomes \\?\UNC\server\share\f, with its
  // first two backslashes cut off.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace

ReadOnlyFile::~ReadOnlyFile() { Close(); }

bool ReadOnlyFile::Open(const std::string& path) {
  Close();
  // Stays 0 when the path is empty or the opened thing is refused below, so only a failed
  // CreateFileW leaves an error number.
  error_ = 0;
  if (path.empty()) return false;
  // Sharing read, write and delete lets other programs go on writing, renaming or deleting the
  // file while it is open here.
  HANDLE file = CreateFileW(ToWidePath(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error_ = static_cast<int>(GetLastError());
    return false;
  }
  // A name such as CON, NUL or \\.\pipe\x opens a device or a pipe, whose reads may
  // block or never end. (FILE_STANDARD_INFO asks nothing of the volume.)
  FILE_STANDARD_INFO standard;
  if (GetFileType(file) != FILE_TYPE_DISK ||
      !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) || standard.Directory) {
    CloseHandle(file);
    return false;
  }
  // Stored only after the checks, so a refused file leaves the object closed.
  handle_ = file;
  NoteOpened(path, standard.EndOfFile.QuadPart);
  return true;
}

// Null marks the closed state, so calling this again, as Open and the destructor may, closes
// nothing twice.
void ReadOnlyFile::Close() {
  if (handle_) CloseHandle(handle_);
  handle_ = nullptr;
  lengthAtOpen_ = -1;
}

bool ReadOnlyFile::IsOpen() const { return handle_ != nullptr; }

// Asks the system each time, so growth after Open shows; -1 when closed or when the query fails.
int64_t ReadOnlyFile::Size() const {
  LARGE_INTEGER size;
  if (!handle_ || !GetFileSizeEx(handle_, &size)) return -1;
  return size.QuadPart;
}

// Goes on until length bytes are in or the file ends, so a count below length means the end was
// reached. An error returns -1 and leaves position_ where it was.
int64_t ReadOnlyFile::Read(void* buffer, size_t length) {
  if (ReadFails(position_)) return -1;
  size_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < length) {
    // ReadFile counts in 32 bits, so a larger size_t would be cut off; with pieces of at most 1
    // GiB, a read of 3 GiB takes at least three rounds.
    DWORD want = static_cast<DWORD>(std::min<size_t>(length - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle_, bytes + done, want, &got, nullptr)) {
      error_ = static_cast<int>(GetLastError());
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  position_ += static_cast<int64_t>(done);
  return static_cast<int64_t>(done);
}

// The offset goes in an OVERLAPPED; on a handle opened for synchronous reads the call
// still waits for its bytes, and calls from several threads are served one by one.
int64_t ReadOnlyFile::ReadAt(int64_t offset, void* buffer, size_t length) const {
  if (!handle_ || offset < 0 || ReadFails(offset)) return -1;
  size_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < length) {
    // The 64-bit position is split into two halves: 0x100000010 gives Offset 0x10 and OffsetHigh
    // 1.
    const auto at = static_cast<uint64_t>(offset) + done;
    OVERLAPPED where = {};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD want = static_cast<DWORD>(std::min<size_t>(length - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle_, bytes + done, want, &got, &where)) {
      // With an OVERLAPPED, a read starting at or past the end fails with this code instead of
      // succeeding with 0 bytes. It counts as the end, so the bytes read so far are returned.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return static_cast<int64_t>(done);
}

FileBeside WriteFileBeside(const std::string& path, std::string_view bytes, FileReaders) {
  if (path.empty()) return {"", ERROR_PATH_NOT_FOUND};
  std::string temporary = TemporaryNameBeside(path);
  std::wstring wideTemporary = ToWidePath(temporary);
  // CREATE_NEW fails when the name is taken, so no existing file is overwritten. Share mode 0
  // keeps others from opening the file until it is complete and closed.
  HANDLE file =
      CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {"", static_cast<int>(GetLastError())};
  DWORD error = 0;
  size_t done = 0;
  // A failed write leaves put at 0 and sets error, which ends the loop. A write that succeeds with
  // 0 bytes becomes an error too, as repeating it might never end.
  while (error == 0 && done < bytes.size()) {
    DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD put = 0;
    if (!WriteFile(file, bytes.data() + done, want, &put, nullptr)) error = GetLastError();
    else if (put == 0) error = ERROR_WRITE_FAULT;
    done += put;
  }
  // Flushed before the caller moves the file, so the final name is not given to content still
  // waiting in the cache.
  if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
  // Must come before DeleteFileW: the file was opened without sharing, so it could not be deleted
  // while this handle is open. An earlier error is kept, being the cause.
  if (!CloseHandle(file) && error == 0) error = GetLastError();
  if (error == 0) return {temporary, 0};
  DeleteFileW(wideTemporary.c_str());
  return {"", static_cast<int>(error)};
}

// Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy. The
// write-through flag holds the call until the move is on the disk.
bool MoveFileReplacing(const std::string& from, const std::string& to) {
  return !from.empty() && !to.empty() &&
         MoveFileExW(ToWidePath(from).c_str(), ToWidePath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// CreateHardLinkW takes the new name first, the reverse of this function's order. It fails when
// that name already exists.
bool LinkFile(const std::string& existing, const std::string& link) {
  return !existing.empty() && !link.empty() &&
         CreateHardLinkW(ToWidePath(link).c_str(), ToWidePath(existing).c_str(), nullptr) != 0;
}

bool RemoveFile(const std::string& path) { return !path.empty() && DeleteFileW(ToWidePath(path).c_str()) != 0; }

FileKind GetFileKind(const std::string& path) {
  if (path.empty()) return FileKind::None;
  DWORD attributes = GetFileAttributesW(ToWidePath(path).c_str());
  // Must be ruled out before the bits are tested: this value has every bit set and would pass for
  // a directory.
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::None;
  // Devices and pipes have no place in a folder; the open refuses them.
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Directory : FileKind::RegularFile;
}

bool PathExists(const std::string& path) {
  return !path.empty() && GetFileAttributesW(ToWidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsSamePathText(const std::string& a, const std::string& b) { return EqualsIgnoringAsciiCase(a, b); }

bool IsDirectory(const std::string& path) {
  if (path.empty()) return false;
  DWORD attributes = GetFileAttributesW(ToWidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool GetFileLength(const std::string& path, int64_t& length) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (path.empty() || !GetFileAttributesExW(ToWidePath(path).c_str(), GetFileExInfoStandard, &data)) return false;
  // Widened before the shift, because shifting a 32-bit value by 32 is undefined. A high part of 1
  // and a low part of 5 give 4294967301.
  length = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  return true;
}

bool ListDirectory(const std::string& folder, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  std::string pattern = folder;
  // An empty folder name gets no separator, so the pattern is just *.* and lists the current
  // folder.
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += "*.*";
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(ToWidePath(pattern).c_str(), &data);
  // The root of an empty drive has not even "." to find.
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  // FindFirstFileW has already delivered the first entry, so the body runs before the next one is
  // fetched.
  do {
    std::string name = WideToUtf8(data.cFileName);
    if (name == "." || name == "..") continue;
    entries.push_back({name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Directory
                                                                                : FileKind::RegularFile});
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return true;
}

bool GetFileIdentity(const std::string& path, FileIdentity& identity) {
  // The open below asks for access 0, which is enough for metadata and works even while another
  // program holds the file without sharing.
  if (path.empty()) return false;
  // Opening a folder needs FILE_FLAG_BACKUP_SEMANTICS; links are followed to their target.
  HANDLE file = CreateFileW(ToWidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!ok) return false;
  identity.volume = info.dwVolumeSerialNumber;
  identity.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

// The change time is only in FILE_BASIC_INFO, which needs the right to read attributes;
// that right comes with seeing the file in its folder. The stamp leaves the volume out:
// the cache holds stamps by path, and the volume's serial number is a volume query for
// every file (under Wine eight times the cost of the rest of the stamp).
bool GetFileStamp(const std::string& path, FileStamp& stamp) {
  if (path.empty()) return false;
  HANDLE file = CreateFileW(ToWidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILE_BASIC_INFO times;
  FILE_STANDARD_INFO standard;
  FILE_INTERNAL_INFORMATION internal;
  IO_STATUS_BLOCK status;
  // The tests stop at the first failure, so the structures are read further down only when all
  // were filled. NtQueryInformationFile returns a status, where negative means an error, and not a
  // BOOL.
  bool ok = GetFileType(file) == FILE_TYPE_DISK &&
            GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) && !standard.Directory &&
            GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times) &&
            NtQueryInformationFile(file, &status, &internal, sizeof internal, FileInternalInformation) >= 0;
  CloseHandle(file);
  if (!ok) return false;
  stamp.size = standard.EndOfFile.QuadPart;
  // These times count 100-nanosecond units, unlike the nanoseconds of the POSIX stamps, so they
  // can be compared only with stamps made here.
  stamp.modified = times.LastWriteTime.QuadPart;
  stamp.changed = times.ChangeTime.QuadPart;
  // With the volume at 0, this identity does not match one from GetFileIdentity for the same file,
  // which fills in the serial number.
  stamp.identity.volume = 0;
  stamp.identity.index = static_cast<uint64_t>(internal.IndexNumber.QuadPart);
  return true;
}

// The stamps span must be at least as long as paths; an entry whose file gives no stamp keeps its
// old value.
void GetFileStamps(std::span<const std::string> paths, std::span<std::optional<FileStamp>> stamps) {
  for (size_t i = 0; i < paths.size(); ++i) {
    FileStamp stamp;
    if (GetFileStamp(paths[i], stamp)) stamps[i] = stamp;
  }
}

std::string GetCurrentFolder() {
  // The first call counts the terminating null and the second does not: C:\Data gives 8, then 7,
  // and the resize drops the null.
  DWORD needed = GetCurrentDirectoryW(0, nullptr);
  std::wstring buffer(needed, L'\0');
  DWORD length = GetCurrentDirectoryW(needed, buffer.data());
  buffer.resize(length);
  return WideToUtf8(buffer);
}

void SetCurrentFolder(const std::string& folder) {
  SetCurrentDirectoryW(Utf8ToWide(folder).c_str());
}

std::string GetExecutableFolder() {
  // Room far past MAX_PATH, so a long path fits in one call; the resize cuts off the unused nulls,
  // which would otherwise be converted with the path.
  std::wstring buffer(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  buffer.resize(length);
  return GetParentFolder(WideToUtf8(buffer), '\\');
}

}  // namespace tarvelo
