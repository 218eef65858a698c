#include <windows.h>

#include "common/utf8.h"
#include "update/folder_lock.h"

namespace tarvelo {

FolderLock::~FolderLock() {
  if (handle_) CloseHandle(handle_);
}

LockResult FolderLock::Take(const std::string& lockFile) {
  // No sharing: a second open fails with a sharing violation while this handle lives.
  HANDLE file = CreateFileW(Utf8ToWide(lockFile).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    handle_ = file;
    return LockResult::Taken;
  }
  error_ = static_cast<int>(GetLastError());
  return error_ == ERROR_SHARING_VIOLATION ? LockResult::HeldByAnother : LockResult::Failed;
}

}  // namespace tarvelo
