// TextExportWindow ("导出文本文档"): the template and the progress of a text export.
// Owned by the main window, which it disables while it is open.
#pragma once

#include <windows.h>

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

enum TextExportControlId : int {
  IDC_EXPORT_HEADER = 1401,
  IDC_EXPORT_TITLE,
  IDC_EXPORT_TEMPLATE,
  IDC_EXPORT_HINT,
  IDC_EXPORT_PROGRESS,
  IDC_EXPORT_START,
  IDC_EXPORT_CANCEL,
};

// Creates and shows the window without waiting for it; the open one when it exists.
HWND OpenTextExportWindow(HWND mainWindow, AppState& state, UiPort& port);

}  // namespace tarvelo
