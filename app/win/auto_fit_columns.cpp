/*
 * Measures the cell texts of a list view and applies the resulting column widths together at the
 * end. AutoFitColumns hides the list, gathers the widths through a TextMeter, sets them and shows
 * the list again if it was visible before. The meter sits in an inner block so that its device
 * context is released before the columns are resized.
 */
#include "app/win/auto_fit_columns.h"

#include <commctrl.h>

#include <vector>

namespace tarvelo {
namespace {

// Holds the list's device context with the list's font selected, as text extents depend on the
// selected font. The destructor restores the old font before releasing the context. Copying is
// deleted because two meters would release the same context.
class TextMeter {
 public:
  explicit TextMeter(HWND list) : list_(list), dc_(GetDC(list)) {
    // WM_GETFONT answers null when the control was given no font of its own; a stock font is
    // measured with then.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
    oldFont_ = SelectObject(dc_, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  }
  ~TextMeter() {
    SelectObject(dc_, oldFont_);
    ReleaseDC(list_, dc_);
  }
  TextMeter(const TextMeter&) = delete;
  TextMeter& operator=(const TextMeter&) = delete;

  int Width(const wchar_t* text, int length) const {
    if (length <= 0) return 0;
    SIZE size{};
    GetTextExtentPoint32W(dc_, text, length, &size);
    return size.cx;
  }

 private:
  HWND list_;
  HDC dc_;
  HGDIOBJ oldFont_;
};

// A list without a header counts as having no columns, which leaves the width vector empty and the
// column loops idle.
int ColumnCount(HWND list) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int TitleWidth(HWND list, const TextMeter& meter, int column) {
  // Room for 255 characters and the terminating null; a longer title is measured cut off.
  wchar_t title[256] = {};
  LVCOLUMNW info{};
  info.mask = LVCF_TEXT;
  info.pszText = title;
  info.cchTextMax = 256;
  SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&info));
  return meter.Width(title, lstrlenW(title));
}

}  // namespace

void AutoFitColumns(HWND list) {
  const int columns = ColumnCount(list);
  std::vector<int> widths(static_cast<size_t>(columns), 0);
  const bool wasVisible = IsWindowVisible(list) != FALSE;
  ShowWindow(list, SW_HIDE);
  {
    TextMeter meter(list);
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    if (rows == 0) {
      for (int column = 0; column < columns; ++column) {
        widths[static_cast<size_t>(column)] = TitleWidth(list, meter, column) + kColumnMargin;
      }
    }
    // One buffer serves all cells, and a text that does not fit in it is measured only as far as
    // it was copied.
    std::vector<wchar_t> cell(8192);
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = cell.data();
        item.cchTextMax = static_cast<int>(cell.size());
        int length = static_cast<int>(SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
        int width = meter.Width(cell.data(), length);
        int& fitted = widths[static_cast<size_t>(column)];
        // With a title 60 wide and cells of 50, 75 and 90: 50 exceeds 0, so the column becomes 60
        // + 20 = 80; 75 changes nothing; 90 exceeds 80 and gives 110.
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
  if (wasVisible) ShowWindow(list, SW_SHOW);
}

}  // namespace tarvelo
