// Not a test: a timing run on demand (disabled otherwise). Puts the list named by
// TARVELO_BENCH_NEW into the real main window, then times 比较列表… against the list
// named by TARVELO_BENCH_OLD (TARVELO_BENCH_RUNS times), from the chosen file to the window
// of differences painted with its rows; the read and the diff are timed alone beside it.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/win/differences_window.h"
#include "app/win/main_menu.h"
#include "common/utf8.h"
#include "listfile/list_diff.h"
#include "listfile/list_formats.h"
#include "tests/win/gui_test_support.h"
#include "win/window_classes.h"

namespace tarvelo::testing {
namespace {

using CompareListsBenchmark = GuiTest;

double Since(const LARGE_INTEGER& start) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return Seconds(start, now);
}

TEST_F(CompareListsBenchmark, DISABLED_CompareTwoLargeLists) {
  const wchar_t* oldList = _wgetenv(L"TARVELO_BENCH_OLD");
  const wchar_t* newList = _wgetenv(L"TARVELO_BENCH_NEW");
  ASSERT_NE(oldList, nullptr);
  ASSERT_NE(newList, nullptr);
  std::vector<FileEntry> rows;
  ASSERT_FALSE(ReadListRows(WideToUtf8(newList), rows));
  state.entries.Reserve(rows.size());
  for (FileEntry& row : rows) state.entries.AppendEntry(std::move(row));
  OpenMain();

  // TARVELO_BENCH_RUNS comparisons, each window closed before the next.
  const wchar_t* told = _wgetenv(L"TARVELO_BENCH_RUNS");
  const int runs = told ? _wtoi(told) : 1;
  int shown = 0;
  LARGE_INTEGER start;
  for (int run = 0; run < runs; ++run) {
    QueryPerformanceCounter(&start);
    port.dialogPaths.push_back(WideToUtf8(oldList));
    SendMessageW(main, WM_COMMAND, IDM_COMPARE_LISTS, 0);
    HWND window = FindProgramWindow(WindowId::Differences);
    ASSERT_NE(window, nullptr);
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    shown = static_cast<int>(SendMessageW(GetDlgItem(window, IDC_DIFF_LIST), LVM_GETITEMCOUNT, 0, 0));
    std::printf("run %d: compare %.3f s to the window with %d rows\n", run, Since(start), shown);
    DestroyWindow(window);
    PumpPending();
  }

  QueryPerformanceCounter(&start);
  std::vector<FileEntry> oldRows;
  ASSERT_FALSE(ReadListRows(WideToUtf8(oldList), oldRows));
  const double read = Since(start);
  QueryPerformanceCounter(&start);
  const ListDiff diff = DiffLists(oldRows, state.entries.Rows());
  const double difference = Since(start);
  std::printf("parts: %d rows with %zu: read %.3f s, diff %.3f s\n", state.entries.RowCount(), oldRows.size(), read,
              difference);
  EXPECT_EQ(static_cast<size_t>(shown), diff.added.size() + diff.removed.size() + diff.changed.size() +
                                             diff.moved.size());
}

}  // namespace
}  // namespace tarvelo::testing
