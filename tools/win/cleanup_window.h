// CleanupWindow ("高级清理"): removes rows in bulk by extension and size. Owned by the
// main window, which it disables while it is open.
#pragma once

#include <windows.h>

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

enum CleanupControlId : int {
  IDC_CLEANUP_DELETE_MODE = 1601,
  IDC_CLEANUP_DELETE_LIST,
  IDC_CLEANUP_KEEP_MODE,
  IDC_CLEANUP_KEEP_LIST,
  IDC_CLEANUP_SIZE_FILTER,
  IDC_CLEANUP_COMPARISON,
  IDC_CLEANUP_AMOUNT,
  IDC_CLEANUP_UNIT,
  IDC_CLEANUP_PROGRESS,
  IDC_CLEANUP_PERCENT,
  IDC_CLEANUP_START,
  IDC_CLEANUP_CANCEL,
};

// Creates and shows the window; the open one when it exists.
HWND OpenCleanupWindow(HWND mainWindow, AppState& state, UiPort& port);

}  // namespace tarvelo
