// The file-drop target of the main and processing windows.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace tarvelo {

// The full paths of the dropped items. Does not release the drop.
std::vector<std::string> DroppedPaths(HDROP drop);

}  // namespace tarvelo
