// The programs that hold a file open, as far as the system can tell: an updater that
// cannot replace a file names who is in its way, so the user knows what to close.
#pragma once

#include <string>
#include <vector>

namespace tarvelo {

// "name (process N)" for each, empty where the system cannot tell. POSIX replaces a file
// that is open by name, so nothing there ever holds one in this sense.
std::vector<std::string> ProgramsHoldingFile(const std::string& path);

}  // namespace tarvelo
