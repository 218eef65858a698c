/*
 * Turns a box's window messages into OnCreate and OnCommand calls and keeps the asking command in
 * a message loop until the box's destructor sets outcome.closed or a quit arrives.
 */
#include "win/answer_box.h"

#include <string>

namespace tarvelo {

LRESULT AnswerBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: OnCreate(); return 0;
    // The buttons also report gaining and losing the focus (BS_NOTIFY): only a click answers.
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) OnCommand(LOWORD(wParam));
      return 0;
    case WM_CLOSE: OnCommand(IDCANCEL); return 0;
    default: break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// outcome must be the object the box was built with: it is read after the box is gone.
bool AskInBox(std::unique_ptr<AnswerBox> box, const BoxOutcome& outcome, const WindowFrame& frame, HWND owner) {
  HWND window = OpenProgramWindow(std::move(box), frame, owner);
  if (window == nullptr) return false;
  MSG msg;
  while (!outcome.closed) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // GetMessageW gives 0 for WM_QUIT, already off the queue by then, so it is posted again with
      // its exit code; -1 is an error and only closes the box.
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      SendMessageW(window, WM_CLOSE, 0, 0);
      break;
    }
    if (!IsDialogMessageW(window, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return outcome.accepted;
}

void WipeEditText(HWND edit) {
  std::wstring blanks(static_cast<size_t>(GetWindowTextLengthW(edit)), L' ');
  SetWindowTextW(edit, blanks.c_str());
}

}  // namespace tarvelo
