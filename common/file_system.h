// The file-system calls of the core. Paths are UTF-8; on Windows both '\' and '/'
// separate, elsewhere '/'. Implemented in file_system_posix.cpp and file_system_win.cpp;
// WriteFileReplacing, made of its halves, in files_replacing.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#ifdef TARVELO_FAULT_SEAM
#include <functional>
#endif
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr std::string_view kPathSeparators = "\\/";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr std::string_view kPathSeparators = "/";
#endif

// Whether c separates the names of a path: '\' and '/' on Windows; elsewhere only '/',
// and '\' is an ordinary byte of a name.
inline bool IsPathSeparator(char c) { return c == '/' || c == kPathSeparator; }

// A path as this system writes it: on Windows, where '/' separates as '\' does, each '/'
// becomes '\', so that what cuts a path at kPathSeparator (a parent folder, a root and
// the names under it) finds every separator. Elsewhere the path as it is.
std::string NativePath(std::string path);

// What follows a path's last separator: the whole path when it has none, the empty text
// when it ends in one.
std::string_view LastPathComponent(std::string_view path);

// What a path names, links followed. Special: a pipe, a socket or a device, which a
// read may block on forever or never finish (/dev/zero).
enum class FileKind { None, RegularFile, Directory, Special };

FileKind GetFileKind(const std::string& path);

// A regular file opened for reading only, denying nothing to other openers.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  // Fails for an empty path, a missing file, a folder and anything but a regular file.
  // Never blocks: the kind is checked on the opened handle before anything is read.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const;
  // Current length, or -1 when it cannot be asked.
  int64_t Size() const;
  // The length the open found, which costs no further question to the system.
  int64_t LengthAtOpen() const { return lengthAtOpen_; }
  // The system's code (see common/system_error.h) for why the last Open or Read failed;
  // 0 when the system gave none, as for a path that names no regular file.
  int LastError() const { return error_; }
  // Bytes read (0 at the end), or -1 on a read error.
  int64_t Read(void* buffer, size_t length);
  // The same at an offset, leaving the position of Read alone; several threads may
  // read one file this way at once.
  int64_t ReadAt(int64_t offset, void* buffer, size_t length) const;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  // Asks the installed read fault, if any (test builds); kept apart so the platforms share it.
  bool ReadFails(int64_t offset) const;
  void NoteOpened(const std::string& path, int64_t length);

  int64_t position_ = 0;
  int64_t lengthAtOpen_ = -1;
  int error_ = 0;
#ifdef TARVELO_FAULT_SEAM
  std::string faultPath_;  // kept only while a read fault is installed
#endif
};

#ifdef TARVELO_FAULT_SEAM
// A seam of the test builds: while installed, every ReadOnlyFile::Read first asks it,
// with the file's path and the offset of the read, whether the read fails as a failing
// disk's would. It runs on the reading thread and may also hold it.
using ReadFault = std::function<bool(const std::string& path, int64_t offset)>;
void InstallReadFault(ReadFault fault);
#endif

bool ReadWholeFile(const std::string& path, std::string& bytes);

// Why a file was not read: what the path names, and the system's code when it gave one.
enum class FileReadFailure { Missing, Folder, NotRegularFile, Unreadable, TooLarge };
struct FileReadError {
  FileReadFailure failure;
  int systemError = 0;
};
// ReadOnlyFile::Open, saying why when it fails.
std::optional<FileReadError> OpenOrWhy(ReadOnlyFile& file, const std::string& path);
// ReadWholeFile, saying why when it fails.
std::optional<FileReadError> ReadWholeFileOrWhy(const std::string& path, std::string& bytes);

enum class BoundedRead { Read, Unreadable, TooLarge };
// Appends the rest of an open file to bytes, stopping as TooLarge once bytes would hold
// more than maxBytes, so a file that grows while it is read costs no more than the bound.
BoundedRead ReadRestUpTo(ReadOnlyFile& file, int64_t maxBytes, std::string& bytes);
// The whole of a file that holds at most maxBytes. A longer one is TooLarge before any of
// it is read: a small format's reader must not take a file of gigabytes into memory.
BoundedRead ReadWholeFileUpTo(const std::string& path, int64_t maxBytes, std::string& bytes);

// Writes to a temporary file beside the target and replaces the target only when
// everything was written; on failure the old file is left as it was. A replaced file
// keeps its permissions; an owner-only file (a secret key) is readable by its owner
// alone from the moment it exists (POSIX permissions; Windows has none to set here).
enum class FileReaders { AsBefore, OwnerOnly };
bool WriteFileReplacing(const std::string& path, std::string_view bytes,
                        FileReaders readers = FileReaders::AsBefore);

// The system's code for why a write failed; 0 when it gave none.
struct FileWriteError {
  int systemError = 0;
};
// WriteFileReplacing, saying why when it fails.
std::optional<FileWriteError> WriteFileReplacingOrWhy(const std::string& path, std::string_view bytes,
                                                      FileReaders readers = FileReaders::AsBefore);
// Creates an empty file beside path under a temporary name and removes it again: whether
// path's folder takes a new file, asked before long work rather than learnt after it.
std::optional<FileWriteError> ProbeWriteBeside(const std::string& path);

// The halves of WriteFileReplacing, for files that must change together (see
// common/files_replacing.h). WriteFileBeside writes the bytes to a new file in path's
// folder, readable as path is (or by its owner alone), and returns its name, or the
// empty text and the system's code after removing what it began. MoveFileReplacing
// renames a file in one step, replacing what had the new name.
struct FileBeside {
  std::string path;
  int systemError = 0;
};
FileBeside WriteFileBeside(const std::string& path, std::string_view bytes,
                           FileReaders readers = FileReaders::AsBefore);
bool MoveFileReplacing(const std::string& from, const std::string& to);
// A second name for a file (a hard link; a symbolic link itself is linked, not followed);
// false for a folder and where the file system has no links.
bool LinkFile(const std::string& existing, const std::string& link);
bool RemoveFile(const std::string& path);

bool PathExists(const std::string& path);
// Whether two paths are spelled alike: on Windows, whose names ignore case, A-Z match
// a-z (only those: a cheap test, not the file system's whole rule); elsewhere every
// byte counts. Links and other spellings of one file are not followed.
bool IsSamePathText(const std::string& a, const std::string& b);
bool IsDirectory(const std::string& path);
// The length of a file without opening it; false when it cannot be asked.
bool GetFileLength(const std::string& path, int64_t& length);

struct DirectoryEntry {
  std::string name;
  // Links followed; None for a link that leads nowhere.
  FileKind kind = FileKind::RegularFile;
};

// Entries of a folder except "." and "..", hidden and system ones included, in the
// order the file system returns them.
bool ListDirectory(const std::string& folder, std::vector<DirectoryEntry>& entries);

// Identifies a folder across links, so that a walk can tell it has been there.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};
bool GetFileIdentity(const std::string& path, FileIdentity& identity);

// What tells a regular file unchanged without reading it: its length, the times of its
// last write and of its last change in the platform's finest unit (ns here, 100 ns on
// Windows) and its identity. The change time (POSIX ctime, Windows ChangeTime) moves with
// every write, rename and time set, and no POSIX call sets it back: a tool that restores
// the time of last write (tar) or a file system that hands a deleted file's index to the
// next file cannot make a new file look like the old one. On Windows the identity's
// volume is 0: a stamp is kept by its path, and the volume costs a query per file.
struct FileStamp {
  int64_t size = 0;
  int64_t modified = 0;
  int64_t changed = 0;
  FileIdentity identity;
  bool operator==(const FileStamp&) const = default;
};
// Links followed; false for anything but a regular file. One stat on POSIX; Windows has
// to open the file (with no access asked) to learn its index.
bool GetFileStamp(const std::string& path, FileStamp& stamp);
// GetFileStamp for many paths into stamps (as many), none for what is no regular file.
// On POSIX a run of paths in one folder is asked relative to that folder, which is
// looked up once.
void GetFileStamps(std::span<const std::string> paths, std::span<std::optional<FileStamp>> stamps);
// The present in the unit of FileStamp::modified; in a test build, later by the shift a
// test installed.
int64_t CurrentFileTime();
#ifdef TARVELO_FAULT_SEAM
// A seam of the test builds: CurrentFileTime answers this many units later, so that files
// a test has just made (whose change time it cannot set back) count as written long ago.
void ShiftFileClock(int64_t units);
#endif
#ifdef _WIN32
inline constexpr int64_t kFileTimeUnitsPerSecond = 10000000;
#else
inline constexpr int64_t kFileTimeUnitsPerSecond = 1000000000;
#endif

std::string GetCurrentFolder();
void SetCurrentFolder(const std::string& folder);
// Folder of the running executable, ending in a separator.
std::string GetExecutableFolder();

}  // namespace tarvelo
