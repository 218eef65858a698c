// Not a test: timing runs on demand (disabled otherwise). LoadAndFitColumns loads the XML
// list named by TARVELO_BENCH_LIST into the real main window and fits its columns;
// SelectAllAndDelete fills the window with TARVELO_BENCH_ROWS rows (a million unless told),
// times one catch-up of the list after a change of one row, then 全选 and 删除选中.
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/win/main_menu.h"
#include "common/utf8.h"
#include "app/open_list_command.h"
#include "tests/win/gui_test_support.h"

namespace tarvelo::testing {
namespace {

using LargeList = GuiTest;

TEST_F(LargeList, DISABLED_LoadAndFitColumns) {
  const wchar_t* list = _wgetenv(L"TARVELO_BENCH_LIST");
  ASSERT_NE(list, nullptr);
  OpenMain();
  LARGE_INTEGER start, loaded, fitted;
  QueryPerformanceCounter(&start);
  LoadListFile(state, port, WideToUtf8(list));
  QueryPerformanceCounter(&loaded);
  SendMessageW(main, WM_COMMAND, IDM_AUTO_FIT, 0);
  QueryPerformanceCounter(&fitted);
  std::printf("rows %d: load %.3f s, 自动列宽 %.3f s\n", ListRowCount(), Seconds(start, loaded),
              Seconds(loaded, fitted));
  EXPECT_GT(ListRowCount(), 0);
}

TEST_F(LargeList, DISABLED_SelectAllAndDelete) {
  const wchar_t* told = _wgetenv(L"TARVELO_BENCH_ROWS");
  const int rows = told ? _wtoi(told) : 1000000;
  OpenMain();
  state.entries.Reserve(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    state.entries.AppendEntry(FileEntry{"bin\\Module" + std::to_string(i % 53) + "\\file_" + std::to_string(i) + ".dll",
                                        "D41D8CD98F00B204E9800998ECF8427E", i * 7919LL % 50000000, "1.00 KB"});
  }
  ASSERT_EQ(ListRowCount(), rows);

  // A change of one row makes the list fall behind; reading its count brings it up to date.
  constexpr int kCatchUps = 20;
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  for (int i = 0; i < kCatchUps; ++i) {
    state.entries.SetCellText(0, 1, i % 2 ? "odd" : "even");
    ListRowCount();
  }
  QueryPerformanceCounter(&end);
  const double catchUp = Seconds(start, end) / kCatchUps;

  QueryPerformanceCounter(&start);
  SendMessageW(main, WM_COMMAND, IDM_SELECT_ALL, 0);
  ListRowCount();
  QueryPerformanceCounter(&end);
  const double selectAll = Seconds(start, end);
  QueryPerformanceCounter(&start);
  SendMessageW(main, WM_COMMAND, IDM_DELETE_SELECTED, 0);
  const int left = ListRowCount();
  QueryPerformanceCounter(&end);
  std::printf("delete %d rows: catch-up %.2f ms, 全选 %.3f s, 删除选中 %.3f s\n", rows, catchUp * 1000, selectAll,
              Seconds(start, end));
  EXPECT_EQ(left, 0);
}

}  // namespace
}  // namespace tarvelo::testing
