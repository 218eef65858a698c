// The usage window: its text, the box that fills it, and the main window disabled
// while it is open.
#include <windows.h>

#include "win/controls.h"
#include "app/win/main_menu.h"
#include "win/window_classes.h"
#include "companion/usage_text.h"
#include "companion/win/library_help_window.h"
#include "tests/win/gui_test_support.h"

namespace tarvelo::testing {
namespace {

using LibraryHelpWindowTest = GuiTest;

// SendMessageW returns while the usage window is still open, so no modal loop holds the caller.
// Disabling the main window is what keeps the user from working in it meanwhile.
TEST_F(LibraryHelpWindowTest, ShowsTheUsageTextFillingTheWindowWhileTheMainWindowIsDisabled) {
  OpenMain();
  SendMessageW(main, WM_COMMAND, IDM_LIBRARY_HELP, 0);
  HWND help = FindProgramWindow(WindowId::LibraryHelp);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(GetWindow(help, GW_OWNER), main);
  EXPECT_FALSE(IsWindowEnabled(main));
  EXPECT_EQ(WindowTextUtf8(help), "DLL使用说明");
  HWND box = GetDlgItem(help, kUsageTextBoxId);
  EXPECT_EQ(WindowTextUtf8(box), std::string(kLibraryUsageText));
  // These are outer sizes; the box is compared with the client area measured after each resize, so
  // caption and borders do not matter.
  for (SIZE size : {SIZE{540, 353}, SIZE{300, 180}, SIZE{900, 700}}) {
    SetWindowPos(help, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    RECT client{}, boxRect{};
    GetClientRect(help, &client);
    GetWindowRect(box, &boxRect);
    // GetWindowRect gives screen coordinates. A RECT is mapped as two points, hence the 2.
    MapWindowPoints(nullptr, help, reinterpret_cast<POINT*>(&boxRect), 2);
    EXPECT_EQ(boxRect.left, 0);
    EXPECT_EQ(boxRect.top, 0);
    EXPECT_EQ(boxRect.right, client.right);
    EXPECT_EQ(boxRect.bottom, client.bottom);
  }
  SendMessageW(help, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(help));
  EXPECT_TRUE(IsWindowEnabled(main));
}

}  // namespace
}  // namespace tarvelo::testing
