// The loop a box of the program runs while it is open, as a dialog box has: the command
// that asked waits for the answer.
#pragma once

#include <windows.h>

namespace tarvelo {

// Returns once closed is set (the box sets it as it goes). A quit belongs to the
// program's own loop: it is put back and the box is closed as if cancelled.
void RunBoxLoop(HWND box, const bool& closed);

}  // namespace tarvelo
