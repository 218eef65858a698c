// Column fitting on the real list view, against widths measured in the list's font.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "app/win/auto_fit_columns.h"
#include "app/win/main_menu.h"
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
  state.ListModified = false;
  Fit();
  EXPECT_EQ(ListRowCount(), 1);
  EXPECT_FALSE(state.ListModified);
  EXPECT_EQ(ColumnWidth(List(), 1), std::max(TextWidth(List(), L"数据\\配置.ini"), TextWidth(List(), L"文件名")) + 20);
}

}  // namespace
}  // namespace tarvelo::testing
