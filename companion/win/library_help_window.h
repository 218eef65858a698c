// LibraryHelpWindow: the usage text of VF.dll in a box that fills the window. Owned by
// the main window, which it disables while it is open.
#pragma once

#include <windows.h>

namespace tarvelo {

inline constexpr int kUsageTextBoxId = 1301;

HWND OpenLibraryHelpWindow(HWND mainWindow);

}  // namespace tarvelo
