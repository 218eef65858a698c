/*
 * Gives the windows their shared font, scaling and child controls, and converts between the
 * program's UTF-8 texts and the UTF-16 that Windows takes. Registration, font and DPI are each
 * worked out on first use and kept for the life of the process. CreateControl builds on the other
 * helpers: it converts the text, scales the layout and sets the font.
 */
#include "win/controls.h"

#include <commctrl.h>

#include <algorithm>

#include "common/utf8.h"

namespace tarvelo {

void InitializeControls() {
  static const bool done = [] {
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES |
                                                ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    return InitCommonControlsEx(&init) != FALSE;
  }();
  (void)done;
}

HFONT UiFont() {
  static const HFONT font = [] {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    // Without the system's metrics the stock GUI font stands in.
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
      return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    return CreateFontIndirectW(&metrics.lfMessageFont);
  }();
  return font;
}

int Scaled(int designPixels) {
  static const int dpi = [] {
    HDC screen = GetDC(nullptr);
    int value = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return value > 0 ? value : 96;
  }();
  // MulDiv rounds to the nearest pixel: 15 design pixels at 120 DPI are 18.75 and give 19.
  return MulDiv(designPixels, dpi, 96);
}

HWND CreateControl(HWND parent, const ControlLayout& layout) {
  HWND control = CreateWindowExW(layout.exStyle, layout.className, Utf8ToWide(layout.text).c_str(),
                                 WS_CHILD | WS_VISIBLE | layout.style, Scaled(layout.x), Scaled(layout.y),
                                 Scaled(layout.width), Scaled(layout.height), parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)),
                                 GetModuleHandleW(nullptr), nullptr);
  // A new control draws in the system font until it is sent another.
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont()), FALSE);
  return control;
}

void PutCellText(LVITEMW& item, std::string_view text) {
  if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
  const std::wstring wide = Utf8ToWide(text);
  // One place is kept for the terminator: a buffer of 260 takes at most 259 units of text.
  const size_t copied = std::min(wide.size(), static_cast<size_t>(item.cchTextMax - 1));
  std::copy_n(wide.data(), copied, item.pszText);
  item.pszText[copied] = L'\0';
}

std::string WindowTextUtf8(HWND hwnd) {
  int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  int copied = GetWindowTextW(hwnd, text.data(), length + 1);
  // GetWindowTextLengthW may report more than the text holds, so the count really copied decides;
  // it leaves out the terminator.
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return WideToUtf8(text);
}

void SetWindowTextUtf8(HWND hwnd, std::string_view text) { SetWindowTextW(hwnd, Utf8ToWide(text).c_str()); }

int ProgressBarPosition(const WorkProgress& progress) {
  if (progress.total <= 0) return 0;
  // Dividing as double keeps the fraction: 2 of 3 gives 66, where whole numbers would give 0 until
  // the end.
  return static_cast<int>(static_cast<double>(progress.done) / static_cast<double>(progress.total) *
                          kProgressBarMaximum);
}

HWND CreateStatusBar(HWND parent, int id) {
  HWND status = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                nullptr);
  SendMessageW(status, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont()), FALSE);
  return status;
}

}  // namespace tarvelo
