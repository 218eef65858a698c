// Not a test: a timing run on demand (disabled otherwise). Opens the list named by
// TARVELO_BENCH_LIST in the real main window, then runs 校验文件夹… over the folder named
// by TARVELO_BENCH_TREE through the menu TARVELO_BENCH_RUNS times (5 when unset), and
// prints how long each took to come back with its window of differences. The first run
// fills the tool's cache of the folder when it has none; the others find it warm.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/win/differences_window.h"
#include "app/win/main_menu.h"
#include "common/utf8.h"
#include "tests/win/gui_test_support.h"
#include "win/window_classes.h"

namespace tarvelo::testing {
namespace {

using VerifyFolderRun = GuiTest;

TEST_F(VerifyFolderRun, DISABLED_ThroughTheMenu) {
  const wchar_t* tree = _wgetenv(L"TARVELO_BENCH_TREE");
  const wchar_t* list = _wgetenv(L"TARVELO_BENCH_LIST");
  const wchar_t* runsText = _wgetenv(L"TARVELO_BENCH_RUNS");
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(list, nullptr);
  const int runs = runsText ? _wtoi(runsText) : 5;
  OpenMain(WideToUtf8(list));
  ASSERT_GT(ListRowCount(), 0);
  for (int run = 0; run < runs; ++run) {
    port.dialogPaths = {WideToUtf8(tree)};
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    SendMessageW(main, WM_COMMAND, IDM_VERIFY_FOLDER, 0);
    const std::string status = StatusText();
    QueryPerformanceCounter(&end);
    HWND window = FindWindowW(kDifferencesWindowClass, nullptr);
    ASSERT_NE(window, nullptr);
    std::printf("run %d: 校验文件夹 %.3f s: %s\n", run, Seconds(start, end), status.c_str());
    DestroyWindow(window);
    PumpPending();
  }
  EXPECT_TRUE(port.messages.empty());
}

}  // namespace
}  // namespace tarvelo::testing
