// The main window's status bar in parts: first the commands' own text (the one SB_GETTEXT
// of part 0 and WM_GETTEXT of the bar read), then the list as it stands and, while a run
// goes, how far it has come. Each part after the first is as wide as its text needs, the
// first takes what is left and keeps two fifths of the bar whatever the others hold.
#pragma once

#include <windows.h>

#include <string>

namespace tarvelo {

inline constexpr int kCommandStatusPart = 0;
inline constexpr int kListStatusPart = 1;
inline constexpr int kProgressStatusPart = 2;

// Shows text in that part and fits the parts to their texts. The progress part is
// there only while it has a text.
void SetStatusPartText(HWND status, int part, const std::wstring& text);
// Fits the parts to the bar's width again, after the bar was sized.
void FitStatusParts(HWND status);
// A part's text that begins with a path, as it fits beside the commands' text: the
// path's middle elided when the whole is too wide, the rest kept.
std::wstring FitPathToStatusBar(HWND status, const std::wstring& text);

}  // namespace tarvelo
