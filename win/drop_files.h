// The file-drop target of the main and processing windows.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace tarvelo {

// The dropped paths as one text: one item gives its full path; several give every
// path followed by "\r\n". Does not release the drop.
std::string DroppedText(HDROP drop);

}  // namespace tarvelo
