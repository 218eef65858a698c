#include <cerrno>

#include "cli/update_reasons.h"

namespace tarvelo::cli {

// POSIX replaces a file that is open; only a busy mount point or a running program on
// some systems refuses.
bool IsInUseError(int systemError, bool) { return systemError == EBUSY || systemError == ETXTBSY; }

bool IsNoSpaceError(int systemError) { return systemError == ENOSPC || systemError == EDQUOT; }

bool IsDeniedError(int systemError) { return systemError == EACCES || systemError == EPERM || systemError == EROFS; }

}  // namespace tarvelo::cli
