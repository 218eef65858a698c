// Small helpers shared by the windows: the UI font, DPI scaling of design pixels,
// child controls, the status bar and UTF-8 window texts.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <string_view>

#include "common/work_report.h"

namespace tarvelo {

// Registers the common controls once per process; every window needs them.
void InitializeControls();

// The system's message font; the program's controls all use it.
HFONT UiFont();

// Design sizes are given for 96 DPI; the manifest declares the program DPI aware.
int Scaled(int designPixels);

struct ControlLayout {
  const wchar_t* className;
  std::string_view text;
  DWORD style;
  int x, y, width, height;  // design pixels in the parent's client area
  int id;
  DWORD exStyle = 0;
};
HWND CreateControl(HWND parent, const ControlLayout& layout);

std::string WindowTextUtf8(HWND hwnd);
// A virtual list control's answer to LVN_GETDISPINFOW: the cell's text, cut to the
// buffer the control gives; nothing when it asks for no text.
void PutCellText(LVITEMW& item, std::string_view text);
void SetWindowTextUtf8(HWND hwnd, std::string_view text);

// A push button that tells its parent when it gains and loses the focus, which the
// window base needs to make the focused button the default button.
inline constexpr DWORD kButtonStyle = WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY;

// A status bar along the bottom of parent, in the UI font; it places itself on WM_SIZE.
HWND CreateStatusBar(HWND parent, int id);

// The tool windows' progress bars run from 0 to kProgressBarMaximum. A run's place on
// one is the share of its work done, rounded down; 0 while it has no total.
inline constexpr int kProgressBarMaximum = 100;
int ProgressBarPosition(const WorkProgress& progress);

}  // namespace tarvelo
