// ProcessingWindow ("文件处理"): collects the sources of a processing run and its root
// directory. Owned by the main window, which it disables while it is open.
#pragma once

#include <windows.h>

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

enum ProcessingControlId : int {
  IDC_ROOT_FOLDER = 1201,
  IDC_SOURCE_LIST,
  IDC_ADD_FILES,
  IDC_ADD_FOLDER,
  IDC_DELETE_SOURCES,
  IDC_CLEAR_SOURCES,
  IDC_START_PROCESSING,
  IDC_CANCEL_PROCESSING,
};

// Opens the window and adds state.PendingSources to its list.
HWND OpenProcessingWindow(HWND mainWindow, AppState& state, UiPort& port);

}  // namespace tarvelo
