// The two system dialogs of the processing window that pick sources.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

// The name buffer of the multi-selection dialog, in bytes as the dialog counts them.
inline constexpr DWORD kFileNameBufferBytes = 61440;

// Title "请选择文件", one filter "所有文件" for "*.*", several files, each must exist.
// Returns the full paths, or none on cancel (and when the selection does not fit the
// name buffer).
std::vector<std::string> ChooseSourceFiles(HWND owner);

// The folder chooser with a path box, title "请选择文件夹"; empty text on cancel.
std::string ChooseSourceFolder(HWND owner);

// The dialog's multi-selection result: either one full path, or a folder followed by
// names, each ended by a NUL and the whole by a second NUL. Returns the full paths.
std::vector<std::string> SelectedFilePaths(std::wstring_view result);

}  // namespace tarvelo
