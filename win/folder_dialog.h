// The folder chooser of the tool: wherever a folder is picked.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tarvelo {

// The system's file dialog in folder mode, with a path box, modal over owner; where the
// system lacks that dialog, the older folder browser with an edit box. Only folders of
// the file system that exist can be chosen. The chosen folder's full path, or the empty
// text on cancel.
std::string ShowFolderDialog(HWND owner, std::string_view title);

}  // namespace tarvelo
