// Column fitting on the real list view, against widths measured in the list's font.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "win/auto_fit_columns.h"
#include "app/win/main_menu.h"
#include "common/utf8.h"
#include "tests/win/gui_test_support.h"

namespace tarvelo::testing {
namespace {

class AutoFitColumnsTest : public GuiTest {
 protected:
  void AddRow(const std::string& name, const std::string& md5, const std::string& sizeText) {
    state.entries.AppendEntry({name, md5, 0, sizeText});
  }
  void Fit() { SendMessageW(main, WM_COMMAND, IDM_AUTO_FIT, 0); }
};

TEST_F(AutoFitColumnsTest, EmptyListGivesTitlesPlusMargin) {
  OpenMain();
  Fit();
  EXPECT_EQ(ColumnWidth(List(), 0), 20);
  EXPECT_EQ(ColumnWidth(List(), 1), TextWidth(List(), L"文件名") + 20);
  EXPECT_EQ(ColumnWidth(List(), 2), TextWidth(List(), L"MD5") + 20);
  EXPECT_EQ(ColumnWidth(List(), 3), std::max(TextWidth(List(), L"1.50 KB"), TextWidth(List(), L"文件大小")) + 20);
  EXPECT_TRUE(IsWindowVisible(List()));
}

TEST_F(AutoFitColumnsTest, GrowsOnlyOnStrictlyWiderCellsAndCountsTitlesOnlyThen) {
  OpenMain();
  const std::wstring wide = L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
  const int wideWidth = TextWidth(List(), wide);
  // A later cell up to 20 pixels wider than the first fits within the margin.
  std::string slightlyWider = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWi";
  ASSERT_LE(TextWidth(List(), L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWi"), wideWidth + 20);
  AddRow("a", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "");
  AddRow("b", slightlyWider, "");
  Fit();
  EXPECT_EQ(ColumnWidth(List(), 0), 0);  // empty cells: hidden, whatever the title
  EXPECT_EQ(ColumnWidth(List(), 1), TextWidth(List(), L"文件名") + 20);  // short names: the title counts
  EXPECT_EQ(ColumnWidth(List(), 2), wideWidth + 20);
  EXPECT_EQ(ColumnWidth(List(), 3), 0);
  // A cell beyond the margin grows the column to that cell.
  AddRow("c", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "1.50 KB");
  Fit();
  EXPECT_EQ(ColumnWidth(List(), 2), TextWidth(List(), L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW") + 20);
  EXPECT_EQ(ColumnWidth(List(), 3), std::max(TextWidth(List(), L"1.50 KB"), TextWidth(List(), L"文件大小")) + 20);
  // Twice in a row gives the same widths.
  int widths[4];
  for (int column = 0; column < 4; ++column) widths[column] = ColumnWidth(List(), column);
  Fit();
  for (int column = 0; column < 4; ++column) EXPECT_EQ(ColumnWidth(List(), column), widths[column]);
}

TEST_F(AutoFitColumnsTest, LeavesRowsAndFlagsAlone) {
  OpenMain();
  AddRow("数据\\配置.ini", "", "0 B");
  state.entries.MarkSaved();
  Fit();
  EXPECT_EQ(ListRowCount(), 1);
  EXPECT_FALSE(state.ListModified());
  EXPECT_EQ(ColumnWidth(List(), 1), std::max(TextWidth(List(), L"数据\\配置.ini"), TextWidth(List(), L"文件名")) + 20);
}

// The meter sums cached character widths; GDI measuring the whole text must agree,
// also on the second pass, which reads every width from the cache.
TEST_F(AutoFitColumnsTest, MeterMatchesTheWholeTextMeasure) {
  OpenMain();
  const std::string samples[] = {
      "",
      "bin\\app.exe",
      "WWWWiiii llll MMMM",
      "D41D8CD98F00B204E9800998ECF8427E",
      "1.50 KB",
      "数据\\配置.ini",
      "文件名 文件大小 正在加载数据(1/5000)",
      "mixed 中文 and ASCII 混合",
      "\xF0\xA0\x80\x80\xF0\xA0\x80\x81 ext-B pair",  // U+20000 U+20001: surrogate pairs
      "bad \xFF\xC3 bytes",                             // shown as U+FFFD each
      "tab\there",
  };
  HWND list = List();
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  {
    TextWidthMeter meter(dc);
    for (int pass = 0; pass < 2; ++pass) {
      for (const std::string& sample : samples) {
        std::wstring wide = Utf8ToWide(sample);
        int whole = TextWidth(list, wide);
        EXPECT_EQ(meter.Width(sample), whole) << sample;
        EXPECT_EQ(meter.Width(std::wstring_view(wide)), whole) << sample;
      }
    }
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
}

}  // namespace
}  // namespace tarvelo::testing
