#include <windows.h>

#include "cli/update_reasons.h"

namespace tarvelo::cli {

// Windows refuses to rename or delete a running program's file, or one a scanner has
// open without sharing its deletion, with a denied access.
bool IsInUseError(int systemError, bool pathExists) {
  return systemError == ERROR_SHARING_VIOLATION || systemError == ERROR_LOCK_VIOLATION ||
         (systemError == ERROR_ACCESS_DENIED && pathExists);
}

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW's headers lack.
constexpr int kDiskQuotaExceeded = 1295;

bool IsNoSpaceError(int systemError) {
  return systemError == ERROR_DISK_FULL || systemError == ERROR_HANDLE_DISK_FULL || systemError == kDiskQuotaExceeded;
}

bool IsDeniedError(int systemError) { return systemError == ERROR_ACCESS_DENIED || systemError == ERROR_WRITE_PROTECT; }

}  // namespace tarvelo::cli
