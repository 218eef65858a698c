// Not a test: a run on demand (disabled otherwise). Drops the folder named by
// TARVELO_BENCH_TREE onto the real main window, clicks 开始处理 in the processing window,
// and reads the status bar's progress part every few milliseconds while the run goes:
// prints when the first figure came, how many were seen, the longest the figures stood
// still between the first and the last, and some of them.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/processing/win/processing_window.h"
#include "common/utf8.h"
#include "tests/win/gui_test_support.h"
#include "win/status_parts.h"
#include "win/window_classes.h"

namespace tarvelo::testing {
namespace {

struct Reading {
  double at;  // seconds after the click
  std::string text;
};

HWND readStatus = nullptr;
LARGE_INTEGER clicked;
std::vector<Reading> readings;

void CALLBACK ReadProgressPart(HWND, UINT, UINT_PTR, DWORD) {
  wchar_t text[512] = {};
  if (SendMessageW(readStatus, SB_GETPARTS, 0, 0) > kProgressStatusPart) {
    SendMessageW(readStatus, SB_GETTEXTW, kProgressStatusPart, reinterpret_cast<LPARAM>(text));
  }
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  std::string shown = WideToUtf8(text);
  if (readings.empty() || readings.back().text != shown) readings.push_back({Seconds(clicked, now), shown});
}

using ProcessingRunProgress = GuiTest;

TEST_F(ProcessingRunProgress, DISABLED_FiguresReadWhileTheRunGoes) {
  const wchar_t* tree = _wgetenv(L"TARVELO_BENCH_TREE");
  ASSERT_NE(tree, nullptr);
  OpenMain();
  SendMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({WideToUtf8(tree)})), 0);
  HWND window = FindProgramWindow(WindowId::Processing);
  ASSERT_NE(window, nullptr);
  port.realMessageBoxes = true;
  WhenDialogShows([](HWND box) { SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0); });

  readStatus = GetDlgItem(main, kStatusBarId);
  readings.clear();
  const UINT_PTR timer = SetTimer(nullptr, 0, 5, ReadProgressPart);
  QueryPerformanceCounter(&clicked);
  SendMessageW(GetDlgItem(window, IDC_START_PROCESSING), BM_CLICK, 0, 0);
  LARGE_INTEGER ended;
  QueryPerformanceCounter(&ended);
  KillTimer(nullptr, timer);
  ReadProgressPart(nullptr, 0, 0, 0);

  std::vector<Reading> figures;
  for (const Reading& reading : readings) {
    if (!reading.text.empty()) figures.push_back(reading);
  }
  ASSERT_GE(figures.size(), 2u);
  double stillest = 0;
  for (size_t i = 1; i < figures.size(); ++i) stillest = std::max(stillest, figures[i].at - figures[i - 1].at);
  std::printf("progress: run %.3f s, first figure at %.3f s, %zu figures, longest still %.3f s, cleared %s\n",
              Seconds(clicked, ended), figures.front().at, figures.size(), stillest,
              readings.back().text.empty() ? "yes" : "no");
  for (size_t i : {size_t{0}, figures.size() / 4, figures.size() / 2, figures.size() - 1}) {
    std::printf("  %.3f s: %s\n", figures[i].at, figures[i].text.c_str());
  }
  EXPECT_TRUE(readings.back().text.empty());
}

}  // namespace
}  // namespace tarvelo::testing
