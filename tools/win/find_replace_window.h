// FindReplaceWindow ("查找和替换"): finds and replaces text in the file names of the
// update list. Modeless: the main window stays usable while it is open.
#pragma once

#include <windows.h>

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

enum FindReplaceControlId : int {
  IDC_FIND_TABS = 1501,
  IDC_FIND_STATUS,
  // 查找 tab
  IDC_FIND_LABEL,
  IDC_FIND_TEXT,
  IDC_FIND_FROM_TOP,
  IDC_FIND_NEXT,
  IDC_FIND_CASE,
  IDC_FIND_WRAP,
  // 替换 tab
  IDC_REPLACE_LABEL,
  IDC_REPLACE_TEXT,
  IDC_REPLACE_FIND_NEXT,
  IDC_REPLACE_WITH_LABEL,
  IDC_REPLACE_WITH,
  IDC_REPLACE_ONE,
  IDC_REPLACE_ALL,
  IDC_REPLACE_CASE,
  IDC_REPLACE_WRAP,
};

// Creates and shows the window on tab state.FindReplaceTab; the open one when it exists.
HWND OpenFindReplaceWindow(HWND mainWindow, AppState& state, UiPort& port);

// Makes tab 0 (查找) or 1 (替换) the current tab of an open window.
void SelectFindReplaceTab(HWND window, int tab);

}  // namespace tarvelo
