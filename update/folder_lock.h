// One updater per install folder: the lock is held on a file in the state folder for as
// long as the object lives, and the system lets it go when the process ends however it
// ends, so a power cut or a kill never leaves a folder locked. Implemented in
// folder_lock_posix.cpp (flock) and folder_lock_win.cpp (a file opened without sharing).
#pragma once

#include <string>

namespace tarvelo {

enum class LockResult { Taken, HeldByAnother, Failed };

class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  // Never waits: another holder is HeldByAnother at once.
  LockResult Take(const std::string& lockFile);
  // The system's code when Take failed.
  int LastError() const { return error_; }

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  int error_ = 0;
};

}  // namespace tarvelo
