// 撤销 and 重做 through the main window: a cleanup over many rows taken back with Ctrl+Z
// and done again with Ctrl+Y, the 编辑 menu naming each, and the title's unsaved mark.
#include <windows.h>

#include <string>
#include <vector>

#include "app/win/main_menu.h"
#include "common/utf8.h"
#include "win/controls.h"
#include "win/window_classes.h"
#include "tests/win/gui_test_support.h"
#include "tools/win/cleanup_window.h"

namespace tarvelo::testing {
namespace {

class UndoWindowTest : public GuiTest {
 protected:
  // The 编辑 menu's items as they read when the menu opens.
  struct MenuItemState {
    std::string text;
    bool enabled;
  };
  // The window sets the items' texts and grey state when the menu opens, so WM_INITMENUPOPUP is
  // sent by hand before reading them. 编辑 is the second menu on the bar, which is why index 1
  // serves for both the lookup and the message.
  MenuItemState EditItem(UINT id) const {
    HMENU edit = GetSubMenu(GetMenu(main), 1);
    SendMessageW(main, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit), 1);
    wchar_t text[64] = {};
    GetMenuStringW(edit, id, text, 64, MF_BYCOMMAND);
    return {WideToUtf8(text), (GetMenuState(edit, id, MF_BYCOMMAND) & MF_GRAYED) == 0};
  }
};

TEST_F(UndoWindowTest, ACleanupOfTenThousandRowsIsUndoneAndRedoneByKey) {
  OpenMain();
  for (int i = 0; i < 10000; ++i) {
    // Even rows end in .exe and odd ones in .log, so the extensions split the list into halves of
    // 5000.
    state.entries.AppendEntry(FileEntry{"dir\\f" + std::to_string(i) + (i % 2 ? ".log" : ".exe"), "", i, ""});
  }
  const std::vector<std::string> before = FileNames();
  // Undo must bring this text back with the rows, so it is set before the cleanup.
  port.SetStatusText("共有10000条记录。");
  PumpPending();
  EXPECT_EQ(WindowTextUtf8(main), "Tarvelo");
  EXPECT_EQ(EditItem(IDM_UNDO).text, "撤销\tCtrl+Z");
  EXPECT_FALSE(EditItem(IDM_UNDO).enabled);
  EXPECT_FALSE(EditItem(IDM_REDO).enabled);

  SendMessageW(main, WM_COMMAND, IDM_CLEANUP, 0);
  HWND cleanup = FindProgramWindow(WindowId::Cleanup);
  ASSERT_NE(cleanup, nullptr);
  // 开始 runs the cleanup within the call; the second click then closes the window.
  SendMessageW(GetDlgItem(cleanup, IDC_CLEANUP_START), BM_CLICK, 0, 0);
  SendMessageW(GetDlgItem(cleanup, IDC_CLEANUP_CANCEL), BM_CLICK, 0, 0);
  ASSERT_FALSE(IsWindow(cleanup));
  // Set after the cleanup so that it differs from the earlier text; redo is expected to show this
  // one again.
  port.SetStatusText("shown after the cleanup");
  PumpPending();
  const std::vector<std::string> after = FileNames();
  ASSERT_EQ(after.size(), 5000u);
  EXPECT_EQ(ListRowCount(), 5000);
  EXPECT_EQ(WindowTextUtf8(main), "*Tarvelo");
  EXPECT_EQ(EditItem(IDM_UNDO).text, "撤销清理\tCtrl+Z");
  EXPECT_TRUE(EditItem(IDM_UNDO).enabled);
  EXPECT_EQ(EditItem(IDM_REDO).text, "重做\tCtrl+Y");
  EXPECT_FALSE(EditItem(IDM_REDO).enabled);

  PressKey(List(), 'Z', 1);
  PumpPending();
  EXPECT_EQ(FileNames(), before);
  EXPECT_EQ(ListRowCount(), 10000);
  // Row 9999 is odd, hence .log; as the last row it also shows that the end of the list came back
  // in place.
  EXPECT_EQ(ListCell(List(), 9999, 1), "dir\\f9999.log");
  EXPECT_EQ(StatusText(), "共有10000条记录。");
  EXPECT_EQ(WindowTextUtf8(main), "Tarvelo") << "back at the rows as they were";
  EXPECT_FALSE(EditItem(IDM_UNDO).enabled);
  EXPECT_EQ(EditItem(IDM_REDO).text, "重做清理\tCtrl+Y");
  EXPECT_TRUE(EditItem(IDM_REDO).enabled);

  PressKey(List(), 'Y', 1);
  PumpPending();
  EXPECT_EQ(FileNames(), after);
  EXPECT_EQ(ListRowCount(), 5000);
  EXPECT_EQ(StatusText(), "shown after the cleanup");
  EXPECT_EQ(WindowTextUtf8(main), "*Tarvelo");
}

TEST_F(UndoWindowTest, UndoIsRefusedWhileAJobRuns) {
  OpenMain();
  state.entries.AppendEntry(FileEntry{"a.log", "", 1, ""});
  state.entries.SelectRow(0);
  SendMessageW(main, WM_COMMAND, IDM_DELETE_SELECTED, 0);
  ASSERT_EQ(state.entries.RowCount(), 0);
  // Set by hand, with no job really running, to put the commands in their busy state. The refused
  // undo must leave the step in place, since the same command works below once the job is None.
  state.RunningJob = Job::ReplaceAll;
  SendMessageW(main, WM_COMMAND, IDM_UNDO, 0);
  EXPECT_EQ(state.entries.RowCount(), 0);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "正在处理中，请稍后再试。");
  state.RunningJob = Job::None;
  SendMessageW(main, WM_COMMAND, IDM_UNDO, 0);
  EXPECT_EQ(state.entries.RowCount(), 1);
}

}  // namespace
}  // namespace tarvelo::testing
