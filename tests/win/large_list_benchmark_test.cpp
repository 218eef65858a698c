// Not a test: a timing run on demand (disabled otherwise). Loads the XML list named by
// TARVELO_BENCH_LIST into the real main window and fits its columns, printing both times.
#include <windows.h>

#include <cstdio>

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

}  // namespace
}  // namespace tarvelo::testing
