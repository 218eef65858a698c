#include <array>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "update/durable_files.h"

namespace tarvelo {
namespace {

std::mutex rootMutex;
std::string root;  // the install folder, without a trailing '/' (but "/" itself)
// Bumped when a folder goes or is renamed, so no thread keeps a handle to a folder that
// no longer stands at its name.
long rootGeneration = 0;

// One open folder, by its path below the install folder.
struct HeldFolder {
  std::string relative;
  int fd = -1;
};

// A thread's last few folders: the renames of a switch go back and forth between one
// folder of the release and the backup folder, so each walk is done once, not per file.
struct FolderHandles {
  long generation = -1;
  std::array<HeldFolder, 8> held;
  size_t next = 0;

  void Forget() {
    for (HeldFolder& folder : held) {
      if (folder.fd >= 0) ::close(folder.fd);
      folder = {};
    }
  }
  ~FolderHandles() { Forget(); }
};

thread_local FolderHandles handles;

void ForgetAllFolders() {
  std::lock_guard lock(rootMutex);
  ++rootGeneration;
}

// The path below the install folder, or false when path is not below it.
bool Relative(const std::string& path, std::string& rootCopy, std::string& relative) {
  long generation;
  {
    std::lock_guard lock(rootMutex);
    rootCopy = root;
    generation = rootGeneration;
  }
  if (handles.generation != generation) {
    handles.Forget();
    handles.generation = generation;
  }
  const size_t prefix = rootCopy == "/" ? 0 : rootCopy.size();
  if (rootCopy.empty() || path.size() <= prefix + 1 || path.compare(0, prefix, rootCopy, 0, prefix) != 0 ||
      path[prefix] != '/') {
    return false;
  }
  // A folder given with a trailing '/' makes paths with "//" in them.
  const size_t start = path.find_first_not_of('/', prefix);
  if (start == std::string::npos) return false;
  relative = path.substr(start);
  return true;
}

// The folder at `relative` below the install folder (empty: the install folder itself),
// each component opened from the one before without following a link. A handle the
// thread holds, or -1 with errno set.
int OpenFolderBelow(const std::string& rootPath, const std::string& relative) {
  for (const HeldFolder& folder : handles.held) {
    if (folder.fd >= 0 && folder.relative == relative) return folder.fd;
  }
  int fd = ::open(rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (size_t start = 0; fd >= 0 && start < relative.size();) {
    size_t stop = relative.find('/', start);
    if (stop == std::string::npos) stop = relative.size();
    const std::string name = relative.substr(start, stop - start);
    if (name.empty() || name == ".") {
      start = stop + 1;
      continue;
    }
    if (name == "..") {  // never up and out of the folder
      ::close(fd);
      errno = EINVAL;
      return -1;
    }
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    ::close(fd);
    fd = next;
    // O_NOFOLLOW on a link answers ELOOP, and with O_DIRECTORY some systems ENOTDIR.
    if (fd < 0 && error == ENOTDIR) {
      struct stat info;
      const std::string upTo = (rootPath == "/" ? "" : rootPath) + '/' + relative.substr(0, stop);
      errno = ::lstat(upTo.c_str(), &info) == 0 && S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR;
    } else if (fd < 0) {
      errno = error;
    }
    start = stop + 1;
  }
  if (fd < 0) return -1;
  HeldFolder& slot = handles.held[handles.next++ % handles.held.size()];
  if (slot.fd >= 0) ::close(slot.fd);
  slot = {relative, fd};
  return fd;
}

// The handle of the folder holding path, and path's last component.
int OpenParent(const std::string& path, std::string& name) {
  std::string rootPath, relative;
  if (!Relative(path, rootPath, relative)) {
    errno = EXDEV;
    return -1;
  }
  const size_t slash = relative.rfind('/');
  name = slash == std::string::npos ? relative : relative.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    errno = EINVAL;
    return -1;
  }
  return OpenFolderBelow(rootPath, slash == std::string::npos ? "" : relative.substr(0, slash));
}

int ErrorOf(int result) { return result == 0 ? 0 : errno; }

bool IsFolderAt(int folder, const std::string& name) {
  struct stat info;
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void ContainChangesIn(const std::string& installFolder) {
  std::string trimmed = installFolder;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  // Also for the same folder: it may have been made anew since, and held handles would
  // be of the folder that went.
  std::lock_guard lock(rootMutex);
  ++rootGeneration;
  root = trimmed;
}

std::string LinkOnTheWay(const std::string& path) {
  std::string rootPath, relative;
  if (!Relative(path, rootPath, relative)) return "";
  for (size_t stop = relative.find('/'); stop != std::string::npos; stop = relative.find('/', stop + 1)) {
    const std::string upTo = (rootPath == "/" ? "" : rootPath) + '/' + relative.substr(0, stop);
    struct stat info;
    if (::lstat(upTo.c_str(), &info) != 0) return "";
    if (S_ISLNK(info.st_mode)) return upTo;
  }
  return "";
}

bool IsLink(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

int MakeFolder(const std::string& path) {
  std::string name;
  const int parent = OpenParent(path, name);
  if (parent < 0) return errno;
  if (::mkdirat(parent, name.c_str(), 0755) == 0) return 0;
  const int error = errno;
  return error == EEXIST && IsFolderAt(parent, name) ? 0 : error;
}

int RemoveEmptyFolder(const std::string& path) {
  std::string name;
  const int parent = OpenParent(path, name);
  if (parent < 0) return errno;
  const int error = ErrorOf(::unlinkat(parent, name.c_str(), AT_REMOVEDIR));
  ForgetAllFolders();
  return error;
}

int UnlinkFile(const std::string& path) {
  std::string name;
  const int parent = OpenParent(path, name);
  if (parent < 0) return errno;
  return ErrorOf(::unlinkat(parent, name.c_str(), 0));
}

int RenameReplacing(const std::string& from, const std::string& to) {
  std::string fromName, toName;
  const int fromFolder = OpenParent(from, fromName);
  if (fromFolder < 0) return errno;
  const bool folderMoves = IsFolderAt(fromFolder, fromName);
  // A second walk may reuse the slot of the first: hold it apart.
  const int fromHeld = ::dup(fromFolder);
  if (fromHeld < 0) return errno;
  const int toFolder = OpenParent(to, toName);
  int error = toFolder < 0 ? errno : ErrorOf(::renameat(fromHeld, fromName.c_str(), toFolder, toName.c_str()));
  ::close(fromHeld);
  if (folderMoves) ForgetAllFolders();
  return error;
}

int FlushFolder(const std::string& path) {
  std::string rootPath, relative;
  if (!Relative(path, rootPath, relative)) {
    if (path != rootPath) return EXDEV;
    relative.clear();
  }
  const int fd = OpenFolderBelow(rootPath, relative);
  return fd < 0 ? errno : ErrorOf(::fsync(fd));
}

void CopyPermissions(const std::string& from, const std::string& to) {
  struct stat info;
  if (::lstat(from.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::chmod(to.c_str(), info.st_mode & 0777);
}

void MakeRemovable(const std::string&) {}

NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
}

int NewFile::Create(const std::string& path) {
  std::string name;
  const int parent = OpenParent(path, name);
  if (parent < 0) return errno;
  if (::unlinkat(parent, name.c_str(), 0) != 0 && errno != ENOENT) return errno;
  fd_ = ::openat(parent, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  return fd_ < 0 ? errno : 0;
}

int NewFile::Append(const std::string& path) {
  std::string name;
  const int parent = OpenParent(path, name);
  if (parent < 0) return errno;
  fd_ = ::openat(parent, name.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) return errno;
  struct stat info;
  if (::fstat(fd_, &info) != 0) return errno;
  // A second name would let the download write into a file someone else keeps.
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1) return EMLINK;
  return 0;
}

int NewFile::Write(const void* bytes, size_t length) {
  const char* next = static_cast<const char*>(bytes);
  while (length > 0) {
    ssize_t put = ::write(fd_, next, length);
    if (put < 0 && errno == EINTR) continue;
    // A write may take part of the bytes: 60 of 100 leaves 40 for the next turn. Zero becomes EIO,
    // so the loop cannot spin.
    if (put <= 0) return put < 0 ? errno : EIO;
    next += put;
    length -= static_cast<size_t>(put);
  }
  return 0;
}

int NewFile::Finish() {
  // A full disk may only show when the data is flushed.
  int error = ::fsync(fd_) == 0 ? 0 : errno;
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  return error;
}

}  // namespace tarvelo
