/*
 * Does file work through POSIX calls: reading regular files, writing content to a temporary file,
 * moving, linking and removing files, and asking about paths and folders. ReadOnlyFile owns one
 * descriptor from Open to Close, with -1 for closed; Read goes forward from where it last stopped,
 * while ReadAt takes its own offset. WriteFileBeside leaves the real path untouched: its caller
 * then moves the temporary file into place with MoveFileReplacing or drops it with RemoveFile.
 */
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "common/file_system.h"
#include "common/temporary_name.h"
#include "common/text.h"

namespace tarvelo {
namespace {

// 1 << 20 is 1048576 bytes; the test in Open is strict, so a file of exactly that size gets no
// advice.
constexpr off_t kSequentialAdviceFrom = 1 << 20;

}  // namespace

ReadOnlyFile::~ReadOnlyFile() { Close(); }

bool ReadOnlyFile::Open(const std::string& path) {
  Close();
  // False with error_ still 0 means an empty path, or something opened that was not a regular file
  // or could not be examined; only a failed open records errno.
  error_ = 0;
  if (path.empty()) return false;
  // Without O_NONBLOCK the open of a FIFO waits for a writer, possibly forever. The
  // flag has no effect on a regular file's reads, so it stays.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  struct stat info;
  // Asking the descriptor instead of the path tests the very file that will be read, even if the
  // path is replaced in the meantime.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  // Read-ahead already covers a small file whole; the advice would cost it a call.
  if (info.st_size > kSequentialAdviceFrom) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // Set only after the checks, so a failed Open leaves the object closed.
  fd_ = fd;
  NoteOpened(path, static_cast<int64_t>(info.st_size));
  return true;
}

// May be repeated: with fd_ at -1 a second call closes nothing, and so cannot hit a number since
// given to another file.
void ReadOnlyFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  lengthAtOpen_ = -1;
}

bool ReadOnlyFile::IsOpen() const { return fd_ >= 0; }

// Asks the system each time, so growth after Open shows; -1 when closed or when the query fails.
int64_t ReadOnlyFile::Size() const {
  struct stat info;
  if (fd_ < 0 || fstat(fd_, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

// Goes on until length bytes are in or the file ends, so a shorter count means the end: asking for
// 10 and getting 6, then 0, returns 6. An error returns -1, even if part of the buffer is already
// filled.
int64_t ReadOnlyFile::Read(void* buffer, size_t length) {
  if (ReadFails(position_)) return -1;
  size_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < length) {
    ssize_t got = ::read(fd_, bytes + done, length - done);
    if (got < 0) {
      // A signal came before any byte was read, so the same request is repeated.
      if (errno == EINTR) continue;
      error_ = errno;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  position_ += static_cast<int64_t>(done);
  return static_cast<int64_t>(done);
}

// pread leaves the descriptor's own position alone. After 4 of 10 bytes at offset 100, the next
// round asks for 6 bytes at 104. Being const, it reports an error by -1 alone and leaves error_ as
// it was.
int64_t ReadOnlyFile::ReadAt(int64_t offset, void* buffer, size_t length) const {
  if (fd_ < 0 || offset < 0 || ReadFails(offset)) return -1;
  size_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < length) {
    ssize_t got = ::pread(fd_, bytes + done, length - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

FileBeside WriteFileBeside(const std::string& path, std::string_view bytes, FileReaders readers) {
  if (path.empty()) return {"", ENOENT};
  std::string temporary = TemporaryNameBeside(path);
  const bool ownerOnly = readers == FileReaders::OwnerOnly;
  // O_EXCL makes the open fail when the name is taken, so no existing file is overwritten. The
  // 0600 applies from creation, so an owner-only file is not open to others even briefly.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0644);
  if (fd < 0) return {"", errno};
  int error = 0;
  size_t done = 0;
  // A write may take only part of the bytes, so each round continues at done. A write of 0 bytes
  // becomes EIO, as repeating it might never end. Empty content skips the loop and still yields a
  // file.
  while (error == 0 && done < bytes.size()) {
    ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) error = errno;
    else if (put == 0) error = EIO;
    else done += static_cast<size_t>(put);
  }
  // A full disk may only show at flush time.
  if (error == 0 && fsync(fd) != 0) error = errno;
  // Closed after a failure too, or the descriptor would leak; an earlier error is kept, being the
  // cause.
  if (::close(fd) != 0 && error == 0) error = errno;
  // Keep the permissions of a file being replaced.
  struct stat old;
  // The mask drops the file type and keeps the mode bits: 0100640 becomes 0640. Owner-only files
  // skip this, or a wider old mode would open them to others.
  if (error == 0 && !ownerOnly && stat(path.c_str(), &old) == 0) chmod(temporary.c_str(), old.st_mode & 07777);
  if (error == 0) return {temporary, 0};
  ::unlink(temporary.c_str());
  return {"", error};
}

// rename puts the new file in place in one step, so whoever opens the target finds the old content
// or the new, not a mixture. Both paths must be on one file system.
bool MoveFileReplacing(const std::string& from, const std::string& to) {
  return !from.empty() && !to.empty() && ::rename(from.c_str(), to.c_str()) == 0;
}

// Fails when the link name already exists. Afterwards both names lead to the same file, which
// lives on until the last one is removed.
bool LinkFile(const std::string& existing, const std::string& link) {
  return !existing.empty() && !link.empty() && ::link(existing.c_str(), link.c_str()) == 0;
}

bool RemoveFile(const std::string& path) { return !path.empty() && ::unlink(path.c_str()) == 0; }

// stat follows links, so a link to a folder is a Directory and a link to nothing is None.
FileKind GetFileKind(const std::string& path) {
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0) return FileKind::None;
  if (S_ISREG(info.st_mode)) return FileKind::RegularFile;
  if (S_ISDIR(info.st_mode)) return FileKind::Directory;
  return FileKind::Special;
}

bool PathExists(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool GetFileLength(const std::string& path, int64_t& length) {
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0) return false;
  length = static_cast<int64_t>(info.st_size);
  return true;
}

bool ListDirectory(const std::string& folder, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  DIR* directory = opendir(folder.c_str());
  if (!directory) return false;
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  while (dirent* item = readdir(directory)) {
    const char* name = item->d_name;
    // Skips only "." and ".."; other names starting with a dot are listed.
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    DirectoryEntry entry;
    entry.name = name;
    // d_type saves a stat for each entry; file systems that leave it as DT_UNKNOWN end in the
    // default case.
    switch (item->d_type) {
      case DT_REG: entry.kind = FileKind::RegularFile; break;
      case DT_DIR: entry.kind = FileKind::Directory; break;
      case DT_FIFO:
      case DT_SOCK:
      case DT_CHR:
      case DT_BLK: entry.kind = FileKind::Special; break;
      // Links are followed: to a folder it is walked, to a device it is special.
      default: entry.kind = GetFileKind(base + name); break;
    }
    entries.push_back(std::move(entry));
  }
  closedir(directory);
  return true;
}

// An inode number is unique only within its device, so both are needed. Two hard links to one file
// give equal identities.
bool GetFileIdentity(const std::string& path, FileIdentity& identity) {
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0) return false;
  identity.volume = static_cast<uint64_t>(info.st_dev);
  identity.index = static_cast<uint64_t>(info.st_ino);
  return true;
}

namespace {

// Widened before multiplying, so a 32-bit time_t does not overflow: 2 s and 5 ns give 2000000005.
int64_t Nanoseconds(const timespec& time) { return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec; }

// The change time also moves when a program sets the modification time back, so such an edit still
// alters the stamp.
std::optional<FileStamp> StampOf(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  return FileStamp{static_cast<int64_t>(info.st_size), Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim),
                   {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)}};
}

}  // namespace

bool GetFileStamp(const std::string& path, FileStamp& stamp) {
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0) return false;
  std::optional<FileStamp> found = StampOf(info);
  if (found) stamp = *found;
  return found.has_value();
}

// Neighbouring paths in one folder share a descriptor for it, so sorted input saves the most
// lookups. The stamps span must be at least as long as paths; an entry whose file cannot be
// examined keeps its old value.
void GetFileStamps(std::span<const std::string> paths, std::span<std::optional<FileStamp>> stamps) {
  std::string openFolder;
  int folder = -1;
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    const size_t slash = path.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    if (nameAt >= path.size()) continue;  // no name: a folder at best
    // The slash stays in the parent, so "/x" gives "/" and not an empty name; "a/b/x" gives "a/b/"
    // with nameAt 4.
    std::string_view parent = nameAt == 0 ? std::string_view(".") : std::string_view(path).substr(0, nameAt);
    if (folder < 0 || parent != openFolder) {
      if (folder >= 0) ::close(folder);
      openFolder = parent;
      folder = ::open(openFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    struct stat info;
    // When the folder could not be opened, the full path is asked instead.
    bool asked = folder >= 0 ? fstatat(folder, path.c_str() + nameAt, &info, 0) == 0 : stat(path.c_str(), &info) == 0;
    if (asked) stamps[i] = StampOf(info);
  }
  if (folder >= 0) ::close(folder);
}

std::string GetCurrentFolder() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

void SetCurrentFolder(const std::string& folder) {
  if (chdir(folder.c_str()) != 0) {
    // Nothing to do: the caller does not check the outcome.
  }
}

std::string GetExecutableFolder() {
  char buffer[PATH_MAX];
  // readlink writes no terminating null, so the string is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return GetCurrentFolder() + "/";
  std::string path(buffer, static_cast<size_t>(length));
  return GetParentFolder(path, '/');
}

}  // namespace tarvelo
