/*
 * Measures a list's cells and titles, then sets each column's width once at the end. FitColumns
 * holds the shared rule, and the two AutoFitColumns overloads differ only in where a cell's text
 * comes from: the control's messages or the entry rows. Both feed one TextWidthMeter per run,
 * whose cache is good for a single font, so the list's font is selected before the first
 * measurement.
 */
#include "win/auto_fit_columns.h"

#include <commctrl.h>

#include <string>

#include "common/utf8.h"

namespace tarvelo {

// Finds the cache slot first and asks GDI only when the slot still holds kUnknown. The pointer
// stays good because nothing is inserted between taking it and writing through it.
int TextWidthMeter::CharWidth(char32_t codePoint) {
  int* known = nullptr;
  if (codePoint < 0x10000) {
    known = &bmp_[codePoint];
  } else {
    auto [entry, added] = supplementary_.try_emplace(codePoint, kUnknown);
    known = &entry->second;
  }
  if (*known == kUnknown) {
    wchar_t units[2];
    int length = 1;
    if (codePoint < 0x10000) {
      units[0] = static_cast<wchar_t>(codePoint);
    } else {
      // GDI takes UTF-16, so the code point is split into its pair: U+1F600 less 0x10000 is
      // 0xF600, which gives 0xD83D and 0xDE00.
      units[0] = static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10));
      units[1] = static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
      length = 2;
    }
    SIZE size{};
    GetTextExtentPoint32W(dc_, units, length, &size);
    *known = size.cx;
  }
  return *known;
}

int TextWidthMeter::Width(std::string_view utf8) {
  int width = 0;
  size_t pos = 0;
  while (pos < utf8.size()) {
    auto byte = static_cast<unsigned char>(utf8[pos]);
    char32_t codePoint = byte;
    if (byte < 0x80) {
      ++pos;
    } else if (!DecodeUtf8(utf8, pos, codePoint)) {
      // A failed decode counts as one replacement character, and the step of one byte keeps the
      // loop moving.
      codePoint = 0xFFFD;
      ++pos;
    }
    width += CharWidth(codePoint);
  }
  return width;
}

int TextWidthMeter::Width(std::wstring_view text) {
  int width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t unit = static_cast<char32_t>(text[i]) & 0xFFFF;
    // Only a high surrogate followed by a low one is joined. A lone half, also at the end of the
    // text, falls through and is measured as a single unit.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
      char32_t low = static_cast<char32_t>(text[i + 1]) & 0xFFFF;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        width += CharWidth(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    width += CharWidth(unit);
  }
  return width;
}

namespace {

// The list's device context with the list's font selected, for as long as it measures.
class ListFontDc {
 public:
  explicit ListFontDc(HWND list) : list_(list), dc_(GetDC(list)) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
    // A list that was never given a font answers WM_GETFONT with null, and the stock font stands
    // in.
    oldFont_ = SelectObject(dc_, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  }
  ~ListFontDc() {
    // The old font goes back before the release. The list's font is only borrowed, so it is not
    // deleted here.
    SelectObject(dc_, oldFont_);
    ReleaseDC(list_, dc_);
  }
  // A copy would release the same device context twice.
  ListFontDc(const ListFontDc&) = delete;
  ListFontDc& operator=(const ListFontDc&) = delete;

  HDC dc() const { return dc_; }

 private:
  HWND list_;
  HDC dc_;
  HGDIOBJ oldFont_;
};

// A list without a header counts as having no columns, which leaves the fitting loops nothing to
// do.
int ColumnCount(HWND list) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int TitleWidth(HWND list, TextWidthMeter& meter, int column) {
  wchar_t title[256] = {};
  LVCOLUMNW info{};
  info.mask = LVCF_TEXT;
  info.pszText = title;
  info.cchTextMax = 256;
  SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&info));
  return meter.Width(std::wstring_view(title));
}

// The fitting rule over rows × columns; cellWidth(meter, row, column) measures a cell.
template <typename CellWidth>
void FitColumns(HWND list, int rows, CellWidth cellWidth) {
  const int columns = ColumnCount(list);
  std::vector<int> widths(static_cast<size_t>(columns), 0);
  const bool wasVisible = IsWindowVisible(list) != FALSE;
  ShowWindow(list, SW_HIDE);
  {
    // The inner block gives the device context back before the widths are set; the meter, declared
    // after it, goes first.
    ListFontDc dc(list);
    TextWidthMeter meter(dc.dc());
    if (rows == 0) {
      for (int column = 0; column < columns; ++column) {
        widths[static_cast<size_t>(column)] = TitleWidth(list, meter, column) + kColumnMargin;
      }
    }
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        int width = cellWidth(meter, row, column);
        int& fitted = widths[static_cast<size_t>(column)];
        // With a title of 30, a cell of 50 sets the column to 70. A later cell of 65 changes
        // nothing, while one of 71 sets it to 91. The title is measured only when a column grows,
        // which spares a message per cell.
        if (fitted < width) {
          int title = TitleWidth(list, meter, column);
          fitted = (width < title ? title : width) + kColumnMargin;
        }
      }
    }
  }
  for (int column = 0; column < columns; ++column) {
    SendMessageW(list, LVM_SETCOLUMNWIDTH, column, static_cast<LPARAM>(widths[static_cast<size_t>(column)]));
  }
  // A list that was hidden before the call stays hidden.
  if (wasVisible) ShowWindow(list, SW_SHOW);
}

}  // namespace

void AutoFitColumns(HWND list) {
  const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  // One buffer serves all cells, so the measuring loop does not allocate for each.
  std::vector<wchar_t> cell(8192);
  FitColumns(list, rows, [&](TextWidthMeter& meter, int row, int column) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = cell.data();
    item.cchTextMax = static_cast<int>(cell.size());
    int length = static_cast<int>(SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
    return meter.Width(std::wstring_view(cell.data(), static_cast<size_t>(length)));
  });
}

void AutoFitColumns(HWND list, const EntryList& entries) {
  FitColumns(list, entries.RowCount(), [&](TextWidthMeter& meter, int row, int column) {
    return meter.Width(entries.CellText(row, column));
  });
}

}  // namespace tarvelo
