// The plumbing every window of the program shares: the window procedure that finds the
// object, the object's lifetime, the class, the placement, the owner that a dialog-like
// window disables, and the focused button as default button. A window keeps only its
// layout and its OnXxx handlers.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

namespace tarvelo {

struct WindowFrame {
  const wchar_t* className;
  const wchar_t* title;
  DWORD style;
  DWORD exStyle = 0;
  int width, height;  // design pixels
  // Design pixels from the screen's corner; centred over the owner when absent.
  std::optional<POINT> origin = std::nullopt;
  // The owner stays disabled while the window is open, as under a modal dialog.
  bool disablesOwner = false;
};

// A tool window that behaves as a modal dialog box: a fixed frame, centred over the
// owner, which it disables.
constexpr WindowFrame DialogFrame(const wchar_t* className, const wchar_t* title, int width, int height) {
  return {.className = className,
          .title = title,
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU,
          .exStyle = WS_EX_DLGMODALFRAME,
          .width = width,
          .height = height,
          .disablesOwner = true};
}

class WindowBase {
 public:
  WindowBase() = default;
  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;
  virtual ~WindowBase() = default;

  // Handlers pump, and the window may be destroyed meanwhile (by the user, or with its
  // owner): the object then stays until the outermost handler has returned, and sees
  // destroyed_ set.
  template <typename Action>
  void Guarded(Action&& action) {
    ++busy_;
    action();
    if (--busy_ == 0 && destroyed_) delete this;
  }

 protected:
  // Messages the handler does not take go to DefWindowProcW.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

  // Enables the owner first, so the activation goes back to it, then destroys the window.
  void Close();

  // Both set by the base.
  HWND hwnd_ = nullptr;
  bool destroyed_ = false;

 private:
  friend HWND OpenProgramWindow(std::unique_ptr<WindowBase> window, const WindowFrame& frame, HWND owner,
                                HMENU menu, int showCommand);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

#ifdef TARVELO_FAULT_SEAM
  const wchar_t* className_ = nullptr;
#endif
  HWND owner_ = nullptr;
  bool disablesOwner_ = false;
  int busy_ = 0;
};

// Creates and shows the window of `window`. The window owns the object from WM_NCCREATE
// and deletes it once it is destroyed, also when its creation fails after that; an
// object no window took is deleted here. Returns nullptr when there is no window.
HWND OpenProgramWindow(std::unique_ptr<WindowBase> window, const WindowFrame& frame, HWND owner,
                       HMENU menu = nullptr, int showCommand = SW_SHOW);

#ifdef TARVELO_FAULT_SEAM
// A seam of the test builds: windows of that class fail at WM_CREATE, after their own
// handler has run, as a window does whose creation fails half-way. nullptr: none fail.
void FailWindowCreationForTesting(const wchar_t* className);
#endif

}  // namespace tarvelo
