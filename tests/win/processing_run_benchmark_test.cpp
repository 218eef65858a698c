// Not a test: a timing run on demand (disabled otherwise). Drops the folder named by
// TARVELO_BENCH_TREE onto the real main window, clicks 开始处理 in the processing
// window that opens, and prints how long the click took to come back with every row.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/text.h"
#include "common/utf8.h"
#include "app/processing/win/processing_window.h"
#include "win/window_classes.h"
#include "tests/win/gui_test_support.h"

namespace tarvelo::testing {
namespace {

// User and kernel time of the calling thread so far.
double ThreadSeconds() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  auto seconds = [](FILETIME time) {
    return static_cast<double>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

using ProcessingRun = GuiTest;

TEST_F(ProcessingRun, DISABLED_ThroughTheWindow) {
  const wchar_t* tree = _wgetenv(L"TARVELO_BENCH_TREE");
  ASSERT_NE(tree, nullptr);
  OpenMain();
  SendMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({WideToUtf8(tree)})), 0);
  HWND window = FindProgramWindow(WindowId::Processing);
  ASSERT_NE(window, nullptr);

  // A box at the end of the run (rows of unreadable files) is a real one, answered
  // at once so that no wait for a person is timed.
  port.realMessageBoxes = true;
  WhenDialogShows([](HWND box) { SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0); });
  LARGE_INTEGER start, end;
  const double threadBefore = ThreadSeconds();
  QueryPerformanceCounter(&start);
  SendMessageW(GetDlgItem(window, IDC_START_PROCESSING), BM_CLICK, 0, 0);
  const int rows = ListRowCount();  // brings the list up to date, as painting it would
  const std::string status = StatusText();
  QueryPerformanceCounter(&end);
  const double threadTime = ThreadSeconds() - threadBefore;

  // The window's thread only appends, shows and pumps while the workers hash.
  std::printf("rows %d: 开始处理 %.3f s, the window's thread busy %.3f s\n", rows, Seconds(start, end), threadTime);
  EXPECT_GT(rows, 0);
  EXPECT_EQ(status, "处理完成，列表共有" + FormatInteger(rows) + "条数据。");
  EXPECT_TRUE(port.messages.empty()) << port.messages[0].text;
}

}  // namespace
}  // namespace tarvelo::testing
