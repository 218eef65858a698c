// The cleanup window through its controls: the initial states and the enable rules,
// a run with the initial settings, keep mode with the size filter, the "终止" message,
// a run that refuses 开始 and the close, and the main window disabled meanwhile.
#include <windows.h>
#include <commctrl.h>

#include <initializer_list>

#include "win/controls.h"
#include "app/win/main_menu.h"
#include "win/window_classes.h"
#include "common/utf8.h"
#include "tests/win/gui_test_support.h"
#include "tools/win/cleanup_window.h"

namespace tarvelo::testing {
namespace {

// What a test gives for one list row; Open leaves the MD5 and the size text empty.
struct Row {
  const char* name;
  int64_t size;
};

// Drives the window by sending messages to its controls. The callbacks in port.duringPump run
// while a cleanup pumps messages, which is how a test acts in the middle of a run.
class CleanupWindowTest : public GuiTest {
 protected:
  // Adds the rows, then opens the window through the main menu's command. SendMessageW returns
  // once the command has been handled, so the window can be looked up straight away.
  void Open(std::initializer_list<Row> rows) {
    OpenMain();
    for (const Row& row : rows) state.entries.AppendEntry(FileEntry{row.name, "", row.size, ""});
    SendMessageW(main, WM_COMMAND, IDM_CLEANUP, 0);
    window = FindProgramWindow(WindowId::Cleanup);
    ASSERT_NE(window, nullptr);
  }
  HWND Item(int id) const { return GetDlgItem(window, id); }
  // BM_CLICK is handled before SendMessageW returns, so a cleanup started this way is already over
  // when the next line of the test runs.
  void Click(int id) const { SendMessageW(Item(id), BM_CLICK, 0, 0); }
  bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
  bool Checked(int id) const { return IsDlgButtonChecked(window, id) == BST_CHECKED; }
  int Selected(int id) const { return static_cast<int>(SendMessageW(Item(id), CB_GETCURSEL, 0, 0)); }
  std::vector<std::string> Items(int id) const {
    std::vector<std::string> items;
    int count = static_cast<int>(SendMessageW(Item(id), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // CB_GETLBTEXT takes no buffer size, so the buffer must hold the longest item; the items
      // expected here have at most two characters.
      wchar_t text[32] = {};
      SendMessageW(Item(id), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      items.push_back(WideToUtf8(text));
    }
    return items;
  }

  // Null until Open. The handle is kept after the window closes, and tests pass it to IsWindow to
  // see whether it is gone.
  HWND window = nullptr;
};

TEST_F(CleanupWindowTest, OpensWithTheInitialStatesAndDisablesTheMainWindow) {
  Open({});
  EXPECT_EQ(WindowTextUtf8(window), "高级清理");
  EXPECT_EQ(GetWindow(window, GW_OWNER), main);
  EXPECT_FALSE(IsWindowEnabled(main));
  RECT outer{};
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.right - outer.left, Scaled(380));
  EXPECT_EQ(outer.bottom - outer.top, Scaled(206));

  EXPECT_TRUE(Checked(IDC_CLEANUP_DELETE_MODE));
  EXPECT_FALSE(Checked(IDC_CLEANUP_KEEP_MODE));
  EXPECT_EQ(WindowTextUtf8(Item(IDC_CLEANUP_DELETE_LIST)), "log;tmp;bak;ini");
  EXPECT_EQ(WindowTextUtf8(Item(IDC_CLEANUP_KEEP_LIST)), "exe;dll;pak;dat;ocx;cfs");
  EXPECT_TRUE(Enabled(IDC_CLEANUP_DELETE_LIST));
  EXPECT_FALSE(Enabled(IDC_CLEANUP_KEEP_LIST));
  EXPECT_FALSE(Checked(IDC_CLEANUP_SIZE_FILTER));
  EXPECT_EQ(Items(IDC_CLEANUP_COMPARISON), (std::vector<std::string>{"大于", "小于", "等于"}));
  EXPECT_EQ(Selected(IDC_CLEANUP_COMPARISON), 0);
  EXPECT_EQ(Items(IDC_CLEANUP_UNIT), (std::vector<std::string>{"B", "KB", "MB", "GB"}));
  // Index 3 is GB, so with the amount "1" below the filter starts at 1 GB.
  EXPECT_EQ(Selected(IDC_CLEANUP_UNIT), 3);
  for (int list : {IDC_CLEANUP_COMPARISON, IDC_CLEANUP_UNIT}) {
    // The low two bits of the style hold the kind of combo box; a drop-down list lets the user
    // choose an item but not type one.
    EXPECT_EQ(GetWindowLongPtrW(Item(list), GWL_STYLE) & 3, CBS_DROPDOWNLIST);
  }
  EXPECT_EQ(WindowTextUtf8(Item(IDC_CLEANUP_AMOUNT)), "1");
  for (int id : {IDC_CLEANUP_COMPARISON, IDC_CLEANUP_AMOUNT, IDC_CLEANUP_UNIT}) EXPECT_FALSE(Enabled(id));
  EXPECT_FALSE(IsWindowVisible(Item(IDC_CLEANUP_PROGRESS)));
  EXPECT_FALSE(IsWindowVisible(Item(IDC_CLEANUP_PERCENT)));
  EXPECT_EQ(WindowTextUtf8(Item(IDC_CLEANUP_START)), "开始");
  EXPECT_EQ(WindowTextUtf8(Item(IDC_CLEANUP_CANCEL)), "取消");
}

TEST_F(CleanupWindowTest, EnableRulesFollowTheRadioButtonsAndTheSizeBox) {
  Open({});
  // Each click on a radio button must swap both the checks and which of the two lists can be
  // edited.
  Click(IDC_CLEANUP_KEEP_MODE);
  EXPECT_TRUE(Checked(IDC_CLEANUP_KEEP_MODE));
  EXPECT_FALSE(Checked(IDC_CLEANUP_DELETE_MODE));
  EXPECT_TRUE(Enabled(IDC_CLEANUP_KEEP_LIST));
  EXPECT_FALSE(Enabled(IDC_CLEANUP_DELETE_LIST));
  Click(IDC_CLEANUP_DELETE_MODE);
  EXPECT_FALSE(Checked(IDC_CLEANUP_KEEP_MODE));
  EXPECT_TRUE(Enabled(IDC_CLEANUP_DELETE_LIST));
  EXPECT_FALSE(Enabled(IDC_CLEANUP_KEEP_LIST));

  Click(IDC_CLEANUP_SIZE_FILTER);
  for (int id : {IDC_CLEANUP_COMPARISON, IDC_CLEANUP_AMOUNT, IDC_CLEANUP_UNIT}) EXPECT_TRUE(Enabled(id));
  // The second click clears the box, which must disable the three controls again.
  Click(IDC_CLEANUP_SIZE_FILTER);
  for (int id : {IDC_CLEANUP_COMPARISON, IDC_CLEANUP_AMOUNT, IDC_CLEANUP_UNIT}) EXPECT_FALSE(Enabled(id));
}

TEST_F(CleanupWindowTest, InitialSettingsRemoveTheListedExtensions) {
  // Only the last extension counts, without regard to case: a.log, C.TMP, x.Bak and cfg.ini go,
  // while a.log.txt and dir.log\file stay. The sizes play no part because the filter is off.
  Open({{"a.log", 1}, {"app.exe", 2}, {"b\\C.TMP", 3}, {"readme", 4}, {"x.Bak", 5}, {"a.log.txt", 6},
        {"cfg.ini", 7}, {"dir.log\\file", 8}});
  // Both flags start at the opposite of the expected value, so the checks fail if the callback
  // never runs.
  bool progressShown = false;
  bool startEnabled = true;
  port.duringPump.push_back([] {});  // the first pump comes before the progress bar shows
  port.duringPump.push_back([&] {
    progressShown = IsWindowVisible(Item(IDC_CLEANUP_PROGRESS)) && IsWindowVisible(Item(IDC_CLEANUP_PERCENT));
    startEnabled = Enabled(IDC_CLEANUP_START);
    // Refused while the run goes on.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_CLEANUP_START, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Item(IDC_CLEANUP_START)));
    // Neither 取消 nor a close may end the window during the run; the IsWindow check further down
    // relies on that.
    Click(IDC_CLEANUP_CANCEL);
    SendMessageW(window, WM_CLOSE, 0, 0);
  });
  Click(IDC_CLEANUP_START);

  EXPECT_TRUE(progressShown);
  EXPECT_FALSE(startEnabled);
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"app.exe", "readme", "a.log.txt", "dir.log\\file"}));
  // Pending messages are handled first, so that the list view is compared after any update still
  // waiting in the queue.
  PumpPending();
  EXPECT_EQ(ListRowCount(), 4);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "已清理符合条件的4条记录。");
  EXPECT_EQ(port.messages[0].caption, "提示");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(port.messages[0].owner, WindowId::Cleanup);
  EXPECT_TRUE(state.ListModified());
  EXPECT_EQ(state.RunningJob, Job::None);

  ASSERT_TRUE(IsWindow(window));
  EXPECT_FALSE(IsWindowVisible(Item(IDC_CLEANUP_PROGRESS)));
  EXPECT_FALSE(IsWindowVisible(Item(IDC_CLEANUP_PERCENT)));
  // The bar is back at 0 and does not show the old position when the next run starts.
  EXPECT_EQ(SendMessageW(Item(IDC_CLEANUP_PROGRESS), PBM_GETPOS, 0, 0), 0);
  EXPECT_TRUE(Enabled(IDC_CLEANUP_START));
  // The main window stays disabled until the cleanup window closes, not just until the run ends.
  EXPECT_FALSE(IsWindowEnabled(main));

  Click(IDC_CLEANUP_CANCEL);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(CleanupWindowTest, KeepModeWithTheSizeFilterReadFromTheControls) {
  // Rows go when their extension is not on the keep list or when the size filter matches. With
  // "大于" still selected, 100 KB is 102400 bytes: big.dll is one byte over and goes, edge.dat is
  // equal and stays. With readme and notes.txt that makes three removed.
  Open({{"readme", 10}, {"notes.txt", 10}, {"game.pak", 10}, {"LIB.DLL", 10}, {"big.dll", 102401},
        {"edge.dat", 102400}});
  Click(IDC_CLEANUP_KEEP_MODE);
  Click(IDC_CLEANUP_SIZE_FILTER);
  // CB_SETCURSEL sends no selection notice to the parent, so the run has to read the unit from the
  // control itself.
  SendMessageW(Item(IDC_CLEANUP_UNIT), CB_SETCURSEL, 1, 0);  // KB
  SetWindowTextUtf8(Item(IDC_CLEANUP_AMOUNT), "100");
  Click(IDC_CLEANUP_START);
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"game.pak", "LIB.DLL", "edge.dat"}));
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "已清理符合条件的3条记录。");

  // Clears the modified flag left by the first run, so the last check shows that a run removing
  // nothing does not set it.
  state.entries.MarkSaved();
  Click(IDC_CLEANUP_START);  // nothing left to remove
  ASSERT_EQ(port.messages.size(), 2u);
  EXPECT_EQ(port.messages[1].text, "暂无符合条件的记录。");
  EXPECT_FALSE(state.ListModified());
}

TEST_F(CleanupWindowTest, EmptyListInTheChosenModeStopsTheRun) {
  Open({{"a.log", 1}});
  // The keep list still has its text, but only the list of the chosen mode counts.
  SetWindowTextUtf8(Item(IDC_CLEANUP_DELETE_LIST), "");
  Click(IDC_CLEANUP_START);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "无过滤扩展名，请填写（多个扩展名用英文半角分号;隔开）。");
  EXPECT_EQ(port.messages[0].caption, "终止");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(state.entries.RowCount(), 1);
  EXPECT_TRUE(Enabled(IDC_CLEANUP_START));
  EXPECT_FALSE(IsWindowVisible(Item(IDC_CLEANUP_PROGRESS)));
  EXPECT_FALSE(state.ListModified());
}

TEST_F(CleanupWindowTest, EscIsRefusedDuringARunAndClosesAfterIt) {
  Open({{"a.log", 1}, {"b.exe", 2}});
  bool openAfterEsc = false;
  // The result is recorded inside the callback, while the run is still going on.
  port.duringPump.push_back([&] {
    PressKeyInLoop(Item(IDC_CLEANUP_DELETE_LIST), VK_ESCAPE);
    openAfterEsc = IsWindow(window) != FALSE;
  });
  Click(IDC_CLEANUP_START);
  EXPECT_TRUE(openAfterEsc);
  EXPECT_EQ(FileNames(), std::vector<std::string>{"b.exe"});
  // The refused Esc is dropped, not put off: the window must still be open after the run, and only
  // a new key press closes it.
  ASSERT_TRUE(IsWindow(window));
  PressKeyInLoop(Item(IDC_CLEANUP_DELETE_LIST), VK_ESCAPE);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(CleanupWindowTest, StartDuringAnotherJobIsRefused) {
  Open({{"a.log", 1}});
  // Set by hand, with no such job running: the refusal depends on the shared state, not on this
  // window's own run.
  state.RunningJob = Job::ReplaceAll;
  Click(IDC_CLEANUP_START);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "正在处理中，请稍后再试。");
  EXPECT_EQ(port.messages[0].owner, WindowId::Cleanup);
  EXPECT_EQ(FileNames(), std::vector<std::string>{"a.log"});
  // The refusal must not leave the button disabled, or the user could not try again.
  EXPECT_TRUE(Enabled(IDC_CLEANUP_START));
}

TEST_F(CleanupWindowTest, FocusedButtonBecomesTheDefaultButton) {
  Open({});
  HWND start = Item(IDC_CLEANUP_START);
  HWND cancel = Item(IDC_CLEANUP_CANCEL);
  SetFocus(cancel);
  // A button answers WM_GETDLGCODE with this flag while it has the default style, the one Enter
  // presses.
  EXPECT_TRUE(SendMessageW(cancel, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  SetFocus(start);
  EXPECT_TRUE(SendMessageW(start, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  // The style must leave the old button as the focus moves, so that the two are not both default.
  EXPECT_FALSE(SendMessageW(cancel, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
}

}  // namespace
}  // namespace tarvelo::testing
