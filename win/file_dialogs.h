// The save and open dialogs of the list commands, the text export and the library
// export. Absent request fields take the dialogs' defaults.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "model/ui_port.h"

namespace tarvelo {

inline constexpr char kDefaultSaveFilter[] = "TXT文档(*.txt)|*.txt|所有文件(*.*)|*.*";
inline constexpr char kDefaultOpenFilter[] = "所有文件(*.*)|*.*";
inline constexpr DWORD kPathBufferLength = 512;

// The pieces of "description|pattern|..." in order; a trailing '|' adds no empty piece.
std::vector<std::string> SplitFilterText(std::string_view filter);

// Returns the chosen path or the empty text (cancel, close, failure). Unless keepFolder
// is true the process's current folder is put back afterwards, after a cancel as well.
std::string ShowSaveFileDialog(HWND owner, const SaveDialogRequest& request);
std::string ShowOpenFileDialog(HWND owner, const OpenDialogRequest& request);

}  // namespace tarvelo
