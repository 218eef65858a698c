// The tool windows of the program, as the Win32 port opens them.
#pragma once

#include "win/win32_port.h"

namespace tarvelo {

Win32Port::WindowOpeners ProgramWindowOpeners();

}  // namespace tarvelo
