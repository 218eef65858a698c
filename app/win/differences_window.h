// DifferencesWindow: a report of differences (比较列表…, 校验文件夹…), its rows filtered by
// kind, and 导出. Owned by the main window but not modal: several may be open, each with
// its own report, while the user works in the main window.
#pragma once

#include <windows.h>

#include "model/difference_report.h"
#include "model/ui_port.h"

namespace tarvelo {

enum DifferencesControlId : int {
  IDC_DIFF_SUMMARY = 1701,
  IDC_DIFF_FILTER_LABEL,
  IDC_DIFF_FILTER,
  IDC_DIFF_LIST,
  IDC_DIFF_EXPORT,
  IDC_DIFF_CLOSE,
};

// Creates and shows a new window that holds the report.
HWND OpenDifferencesWindow(HWND mainWindow, DifferenceReport report, UiPort& port);

}  // namespace tarvelo
