// The port's status text and event pump, which do their work at a bounded rate: the
// status bar still ends up with the latest text, and the pump still lets a close in.
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <string>

#include "app/win/main_window.h"
#include "win/window_classes.h"
#include "common/utf8.h"
#include "tests/win/gui_test_support.h"

namespace tarvelo::testing {
namespace {

using Win32PortTest = GuiTest;

// What the status bar itself holds, asked past the main window's hook on it.
std::string StatusBarOwnText(HWND status) {
  auto classProc = reinterpret_cast<WNDPROC>(GetClassLongPtrW(status, GCLP_WNDPROC));
  wchar_t text[256] = {};
  CallWindowProcW(classProc, status, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
  return WideToUtf8(text);
}

TEST_F(Win32PortTest, StatusBarReadsBackTheLatestTextOfAQuickRun) {
  OpenMain();
  for (int i = 1; i <= 500; ++i) port.SetStatusText("正在加载数据(" + std::to_string(i) + "/500)");
  EXPECT_EQ(StatusText(), "正在加载数据(500/500)");
  port.SetStatusText("共有500条记录。");
  wchar_t caption[64] = {};
  GetWindowTextW(GetDlgItem(main, kStatusBarId), caption, 64);
  EXPECT_EQ(WideToUtf8(caption), "共有500条记录。");
}

TEST_F(Win32PortTest, HeldBackStatusTextReachesTheStatusBarUnread) {
  OpenMain();
  HWND status = GetDlgItem(main, kStatusBarId);
  port.SetStatusText("第一");
  port.SetStatusText("第二");
  port.SetStatusText("最后");
  EXPECT_TRUE(PumpUntil([&] { return StatusBarOwnText(status) == "最后"; }));
}

TEST_F(Win32PortTest, PumpLetsAPostedCloseInAndThenRefusesAtOnce) {
  OpenMain();
  PostMessageW(main, WM_CLOSE, 0, 0);
  // A loop that pumps as fast as it can: the close comes through within a few pumps.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  bool going = true;
  while (going && std::chrono::steady_clock::now() < deadline) going = port.Pump();
  EXPECT_FALSE(going);
  EXPECT_FALSE(port.Pump());
  EXPECT_TRUE(IsWindow(main));  // the close waits until no loop is running
  PumpPending();
  EXPECT_FALSE(IsWindow(main));
}

}  // namespace
}  // namespace tarvelo::testing
