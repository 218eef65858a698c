#include "companion/win/library_help_window.h"

#include "win/controls.h"
#include "win/window_classes.h"
#include "companion/usage_text.h"

namespace tarvelo {
namespace {

class LibraryHelpWindow {
 public:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LibraryHelpWindow* window = WindowObject<LibraryHelpWindow>(hwnd, message, lParam);
    if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      delete window;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return window->HandleMessage(message, wParam, lParam);
  }

  HWND hwnd_ = nullptr;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_CREATE: OnCreate(); return 0;
      case WM_SIZE: OnSize(LOWORD(lParam), HIWORD(lParam)); return 0;
      case WM_CLOSE: OnClose(); return 0;
      default: break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

  void OnCreate() {
    text_ = CreateControl(hwnd_, {L"EDIT", kLibraryUsageText,
                                  ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL |
                                      WS_HSCROLL,
                                  5, 5, 515, 300, kUsageTextBoxId, WS_EX_CLIENTEDGE});
    EnableWindow(GetWindow(hwnd_, GW_OWNER), FALSE);
  }

  void OnSize(int width, int height) { MoveWindow(text_, 0, 0, width, height, TRUE); }

  void OnClose() {
    // The owner first, so the activation goes back to it.
    EnableWindow(GetWindow(hwnd_, GW_OWNER), TRUE);
    DestroyWindow(hwnd_);
  }

  HWND text_ = nullptr;
};

}  // namespace

HWND OpenLibraryHelpWindow(HWND mainWindow) {
  InitializeControls();
  if (!RegisterWindowClass(kLibraryHelpWindowClass, LibraryHelpWindow::WindowProc,
                           reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1))) {
    return nullptr;
  }
  auto* window = new LibraryHelpWindow();
  HWND hwnd = CreateWindowExW(0, kLibraryHelpWindowClass, L"DLL使用说明", WS_OVERLAPPEDWINDOW, Scaled(50),
                              Scaled(50), Scaled(540), Scaled(353), mainWindow, nullptr, GetModuleHandleW(nullptr),
                              window);
  if (!hwnd) {
    delete window;
    return nullptr;
  }
  ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

}  // namespace tarvelo
