/*
 * Carries out the durable file calls with POSIX system calls. A NewFile is opened by Create or
 * Append, filled by Write and ended by Finish, which syncs before it closes. Between those calls
 * fd_ holds the descriptor, with -1 for none. Without Finish the destructor only closes, so the
 * bytes may not be on the disk.
 */
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "update/durable_files.h"

namespace tarvelo {

bool MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) == 0) return true;
  struct stat info;
  // A plain file of that name gives EEXIST too, so the type decides.
  return errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool RemoveEmptyFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool FlushFolder(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool flushed = ::fsync(fd) == 0;
  ::close(fd);
  return flushed;
}

void CopyPermissions(const std::string& from, const std::string& to) {
  struct stat info;
  if (::stat(from.c_str(), &info) == 0) ::chmod(to.c_str(), info.st_mode & 07777);
}

NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
}

int NewFile::Create(const std::string& path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd_ < 0 ? errno : 0;
}

int NewFile::Append(const std::string& path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  return fd_ < 0 ? errno : 0;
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
