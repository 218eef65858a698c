/*
 * Holds the folder lock as a non-blocking flock on an open descriptor, which the destructor
 * closes.
 */
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "update/folder_lock.h"

namespace tarvelo {

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

LockResult FolderLock::Take(const std::string& lockFile) {
  // O_CLOEXEC matters because a program started meanwhile would inherit the descriptor and keep
  // the lock.
  fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error_ = errno;
    return LockResult::Failed;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return LockResult::Taken;
  // Saved before close, which may change errno.
  error_ = errno;
  ::close(fd_);
  fd_ = -1;
  return error_ == EWOULDBLOCK ? LockResult::HeldByAnother : LockResult::Failed;
}

}  // namespace tarvelo
