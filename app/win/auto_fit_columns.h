// Fits every column of a report list view to its texts.
#pragma once

#include <windows.h>

namespace tarvelo {

inline constexpr int kColumnMargin = 20;

// Widths are measured in the list's own font. A column grows only on a cell strictly
// wider than its width so far (margin included) and then takes the larger of that cell
// and its title, plus the margin; an empty list gives every column its title's width
// plus the margin. The list is hidden while it is measured so it does not repaint.
void AutoFitColumns(HWND list);

}  // namespace tarvelo
