// Fits every column of a report list view to its texts.
#pragma once

#include <windows.h>

#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/entry_list.h"

namespace tarvelo {

inline constexpr int kColumnMargin = 20;

// Widths are measured in the list's own font. A column grows only on a cell strictly
// wider than its width so far (margin included) and then takes the larger of that cell
// and its title, plus the margin; an empty list gives every column its title's width
// plus the margin. The list is hidden while it is measured so it does not repaint.
void AutoFitColumns(HWND list);
// The same for the update list, whose texts are read from its rows: asking the control
// for 400,000 cells one message at a time would cost seconds.
void AutoFitColumns(HWND list, const EntryList& entries);

// Pixel widths of texts in the font selected into dc, which must outlive the meter.
// GDI lays a text out as whole-pixel advances, one per character, so a text's width is
// the sum of its characters' widths, and each distinct character is measured once (a
// surrogate pair as one character). Invalid UTF-8 measures as U+FFFD, as it is shown.
class TextWidthMeter {
 public:
  explicit TextWidthMeter(HDC dc) : dc_(dc), bmp_(0x10000, kUnknown) {}

  int Width(std::string_view utf8);
  int Width(std::wstring_view text);

 private:
  static constexpr int kUnknown = -1;
  int CharWidth(char32_t codePoint);

  HDC dc_;
  std::vector<int> bmp_;  // the Basic Multilingual Plane, indexed by code unit
  std::unordered_map<char32_t, int> supplementary_;
};

}  // namespace tarvelo
