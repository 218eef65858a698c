// Small helpers shared by the windows: the UI font, DPI scaling of design pixels,
// child controls, UTF-8 window texts, and the focused button as default button.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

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
void SetWindowTextUtf8(HWND hwnd, std::string_view text);

// Every push button is the window's default button while it holds the focus, so Enter
// presses the focused button. Call from WM_COMMAND with the button's notification.
void TrackDefaultButton(HWND control, WORD notifyCode);

// Registers a window class whose window procedure is the WindowFor<T> trampoline.
bool RegisterWindowClass(const wchar_t* className, WNDPROC proc, HBRUSH background);

// Stores the object passed to CreateWindowExW at WM_NCCREATE and finds it afterwards.
template <typename T>
T* WindowObject(HWND hwnd, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* object = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    object->hwnd_ = hwnd;
    return object;
  }
  return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

}  // namespace tarvelo
