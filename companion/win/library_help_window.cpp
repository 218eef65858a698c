/*
 * Shows the library's usage text in a read-only, scrollable edit box inside a window of its own.
 * OpenLibraryHelpWindow hands a new window object and its frame to OpenProgramWindow. WM_CREATE
 * must come before the box can be sized, since OnCreate fills the handle that OnSize moves.
 */
#include "companion/win/library_help_window.h"

#include <memory>

#include "win/controls.h"
#include "win/window_base.h"
#include "win/window_classes.h"
#include "companion/usage_text.h"

namespace tarvelo {
namespace {

constexpr WindowFrame kWindowFrame{.className = kLibraryHelpWindowClass,
                                   .title = L"DLL使用说明",
                                   .style = WS_OVERLAPPEDWINDOW,
                                   .width = 540,
                                   .height = 353,
                                   .origin = POINT{50, 50},
                                   .disablesOwner = true};

class LibraryHelpWindow : public WindowBase {
 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE: OnCreate(); return 0;
      case WM_SIZE: OnSize(LOWORD(lParam), HIWORD(lParam)); return 0;
      case WM_CLOSE: Close(); return 0;
      default: break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

  // The position and size given here last until the first WM_SIZE, when OnSize stretches the box
  // over the whole client area.
  void OnCreate() {
    text_ = CreateControl(hwnd_, {L"EDIT", kLibraryUsageText,
                                  ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL |
                                      WS_HSCROLL,
                                  5, 5, 515, 300, kUsageTextBoxId, WS_EX_CLIENTEDGE});
  }

  void OnSize(int width, int height) { MoveWindow(text_, 0, 0, width, height, TRUE); }

  // Null until WM_CREATE has been handled.
  HWND text_ = nullptr;
};

}  // namespace

HWND OpenLibraryHelpWindow(HWND mainWindow) {
  return OpenProgramWindow(std::make_unique<LibraryHelpWindow>(), kWindowFrame, mainWindow);
}

}  // namespace tarvelo
