// Not a test: a timing run on demand (disabled otherwise). Loads the XML list named by
// TARVELO_BENCH_LIST into the real main window and sorts it by clicks on the headers,
// each timed from the click until the list has painted, printing the times: the sort by
// name from the rows as loaded and its undo as the mean of five, the others once each.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <functional>

#include "app/open_list_command.h"
#include "common/utf8.h"
#include "tests/win/gui_test_support.h"

namespace tarvelo::testing {
namespace {

using SortLargeList = GuiTest;

TEST_F(SortLargeList, DISABLED_ClickEachHeader) {
  const wchar_t* list = _wgetenv(L"TARVELO_BENCH_LIST");
  ASSERT_NE(list, nullptr);
  OpenMain();
  LoadListFile(state, port, WideToUtf8(list));
  PumpPending();
  UpdateWindow(List());
  HWND header = reinterpret_cast<HWND>(SendMessageW(List(), LVM_GETHEADER, 0, 0));
  auto timed = [&](const std::function<void()>& action) {
    LARGE_INTEGER start, painted;
    QueryPerformanceCounter(&start);
    action();
    UpdateWindow(List());
    QueryPerformanceCounter(&painted);
    return Seconds(start, painted);
  };
  auto click = [&](int column) {
    RECT item{};
    SendMessageW(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(header, WM_LBUTTONUP, 0, at);
  };
  auto undo = [&] {
    PressKey(List(), 'Z', 1);
    ListRowCount();  // the list catches up at once
  };
  std::printf("rows %d\n", ListRowCount());
  // Each time from the rows as loaded: the sort, then its undo.
  constexpr int kRuns = 5;
  double sorts = 0, undos = 0;
  for (int run = 0; run < kRuns; ++run) {
    sorts += timed([&] { click(kColumnFileName); });
    undos += timed(undo);
  }
  std::printf("sort by name: %.3f s\n", sorts / kRuns);
  std::printf("undo: %.3f s\n", undos / kRuns);
  click(kColumnFileName);
  std::printf("sort by name, descending: %.3f s\n", timed([&] { click(kColumnFileName); }));
  std::printf("sort by MD5: %.3f s\n", timed([&] { click(kColumnMD5); }));
  std::printf("sort by size: %.3f s\n", timed([&] { click(kColumnSizeText); }));
  EXPECT_EQ(state.entries.SortedBy(), (RowOrder{kColumnSizeText, false}));
}

}  // namespace
}  // namespace tarvelo::testing
