// The system's own reason for a failed call, for messages that must say why.
#pragma once

#include <string>

namespace tarvelo {

// The code the last failed call on this thread left: errno, or GetLastError on Windows.
// Read it at once after the failure; later calls may change it.
int LastSystemError();

// The system's words for such a code, without a final period or line break, e.g.
// "No such file or directory"; English on Windows where the system has it. Empty for 0.
std::string SystemErrorText(int code);

}  // namespace tarvelo
