#include "win/window_base.h"

#ifdef TARVELO_FAULT_SEAM
#include <cwchar>
#endif

#include "win/controls.h"

namespace tarvelo {
namespace {

#ifdef TARVELO_FAULT_SEAM
const wchar_t* failingClass = nullptr;
#endif

bool RegisterWindowClass(const wchar_t* className, WNDPROC proc) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = proc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = className;
  // A second window of the same class finds it already registered, which is as good as success.
  return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Every push button is the window's default button while it holds the focus, so Enter
// presses the focused button.
void TrackDefaultButton(HWND control, WORD notifyCode) {
  if (notifyCode != BN_SETFOCUS && notifyCode != BN_KILLFOCUS) return;
  DWORD kind = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE)) & BS_TYPEMASK;
  // Check boxes and radio buttons keep their kind; BM_SETSTYLE would turn them into push buttons.
  if (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON) return;
  SendMessageW(control, BM_SETSTYLE, notifyCode == BN_SETFOCUS ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// An owner 800 wide at left 100 puts a window 325 wide at 100 + 475 / 2 = 337. A window larger
// than its owner gets a negative offset and sticks out on both sides.
POINT CentredOver(HWND owner, int width, int height) {
  RECT ownerRect{};
  GetWindowRect(owner, &ownerRect);
  return {ownerRect.left + (ownerRect.right - ownerRect.left - width) / 2,
          ownerRect.top + (ownerRect.bottom - ownerRect.top - height) / 2};
}

}  // namespace

#ifdef TARVELO_FAULT_SEAM
void FailWindowCreationForTesting(const wchar_t* className) { failingClass = className; }
#endif

HWND OpenProgramWindow(std::unique_ptr<WindowBase> window, const WindowFrame& frame, HWND owner, HMENU menu,
                       int showCommand) {
  InitializeControls();
  if (!RegisterWindowClass(frame.className, WindowBase::WindowProc)) return nullptr;
#ifdef TARVELO_FAULT_SEAM
  window->className_ = frame.className;
#endif
  window->owner_ = owner;
  window->disablesOwner_ = frame.disablesOwner;
  int width = Scaled(frame.width);
  int height = Scaled(frame.height);
  POINT origin = frame.origin ? POINT{Scaled(frame.origin->x), Scaled(frame.origin->y)}
                              : CentredOver(owner, width, height);
  // WM_NCCREATE takes the object out of `window`; when the window never gets that far,
  // `window` still holds it and deletes it on return.
  HWND hwnd = CreateWindowExW(frame.exStyle, frame.className, frame.title, frame.style, origin.x, origin.y, width,
                              height, owner, menu, GetModuleHandleW(nullptr), &window);
  if (hwnd) ShowWindow(hwnd, showCommand);
  return hwnd;
}

LRESULT CALLBACK WindowBase::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* holder = static_cast<std::unique_ptr<WindowBase>*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    WindowBase* taken = holder->release();
    taken->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(taken));
  }
  auto* window = reinterpret_cast<WindowBase*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE has stored the object.
  if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    // Whichever way the window went, also when its creation failed.
    if (window->disablesOwner_) EnableWindow(window->owner_, TRUE);
    window->destroyed_ = true;
    // When a click handler calls Close, WM_NCDESTROY arrives inside it with busy_ at 1. Deleting
    // now would pull the object from under that handler, so Guarded does it when the count returns
    // to 0.
    if (window->busy_ == 0) delete window;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  LRESULT result = 0;
  // The result lives in this frame because Guarded may delete the object before returning.
  window->Guarded([&] { result = window->Dispatch(message, wParam, lParam); });
  return result;
}

LRESULT WindowBase::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    if (disablesOwner_) EnableWindow(owner_, FALSE);
    LRESULT result = HandleMessage(message, wParam, lParam);
#ifdef TARVELO_FAULT_SEAM
    if (failingClass && wcscmp(failingClass, className_) == 0) return -1;
#endif
    return result;
  }
  if (message == WM_COMMAND && lParam != 0) {
    TrackDefaultButton(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
  }
  return HandleMessage(message, wParam, lParam);
}

void WindowBase::Close() {
  if (disablesOwner_) EnableWindow(owner_, TRUE);
  // Outside a guarded handler this deletes the object before returning, so no member may be used
  // afterwards.
  DestroyWindow(hwnd_);
}

}  // namespace tarvelo
