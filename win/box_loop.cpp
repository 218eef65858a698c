/*
 * Dispatches the thread's messages, with dialog keys such as Tab handled for the box, until closed
 * reads true or GetMessageW returns 0 or -1.
 */
#include "win/box_loop.h"

namespace tarvelo {

void RunBoxLoop(HWND box, const bool& closed) {
  MSG msg;
  while (!closed) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      SendMessageW(box, WM_CLOSE, 0, 0);
      break;
    }
    if (!IsDialogMessageW(box, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

}  // namespace tarvelo
