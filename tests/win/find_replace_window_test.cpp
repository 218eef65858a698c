// The find and replace window through its controls: opened from the main window's
// commands and switched (not re-created) between its tabs, finds with and without
// wrap, both replace buttons, its own status bar, and the resize rule.
#include <windows.h>
#include <commctrl.h>

#include <initializer_list>

#include "win/controls.h"
#include "app/win/main_menu.h"
#include "win/window_classes.h"
#include "common/utf8.h"
#include "tests/win/gui_test_support.h"
#include "tools/win/find_replace_window.h"

namespace tarvelo::testing {
namespace {

// Drives the window through its real controls and checks the results in the controls and in the
// shared state. The helpers send their messages, so a handler has finished when the helper
// returns.
class FindReplaceWindowTest : public GuiTest {
 protected:
  void Open(std::initializer_list<const char*> names, UINT command = IDM_FIND) {
    OpenMain();
    // The rows are added before the window opens. Their digests stay empty because these tests
    // search and replace names only.
    for (const char* name : names) state.entries.AppendEntry(FileEntry{name, "", 0, "0 B"});
    SendMessageW(main, WM_COMMAND, command, 0);
    window = FindProgramWindow(WindowId::FindReplace);
    ASSERT_NE(window, nullptr);
  }
  HWND Item(int id) const { return GetDlgItem(window, id); }
  void Click(int id) const { SendMessageW(Item(id), BM_CLICK, 0, 0); }
  void SetText(int id, const char* text) const { SetWindowTextUtf8(Item(id), text); }
  int CurrentTab() const { return static_cast<int>(SendMessageW(Item(IDC_FIND_TABS), TCM_GETCURSEL, 0, 0)); }
  std::string WindowStatus() const {
    wchar_t text[256] = {};
    // SB_GETTEXTW is given no buffer length, so the buffer must be large enough for the longest
    // status text.
    SendMessageW(Item(IDC_FIND_STATUS), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    return WideToUtf8(text);
  }
  // Runs the pending messages first so that the list control has caught up, then checks that it
  // and the state agree. Rows count from 0 here, while the status texts count from 1.
  std::vector<int> Selection() {
    PumpPending();
    std::vector<int> shown = ListSelection(List());
    EXPECT_EQ(shown, state.entries.SelectedRows());
    return shown;
  }
  RECT ChildRect(int id) const {
    RECT rect{};
    GetWindowRect(Item(id), &rect);
    // Converts the rectangle from screen to client coordinates, treating it as two points.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  void SetClientWidth(int width) const {
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    // The frame is what the outer width has beyond the client width. With an outer width of 476
    // and a client width of 460 it is 16, so asking for 600 sets an outer width of 616.
    int frame = (outer.right - outer.left) - client.right;
    SetWindowPos(window, nullptr, 0, 0, width + frame, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
  }

  HWND window = nullptr;
};

TEST_F(FindReplaceWindowTest, OpensModelessOnTheFindTabWithEmptyFields) {
  Open({"app.exe"});
  EXPECT_EQ(WindowTextUtf8(window), "查找和替换");
  // The window is owned by the main window, which stays enabled: that is what makes it modeless.
  EXPECT_EQ(GetWindow(window, GW_OWNER), main);
  EXPECT_TRUE(IsWindowEnabled(main));
  RECT outer{};
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.right - outer.left, Scaled(468));
  EXPECT_EQ(outer.bottom - outer.top, Scaled(214));
  EXPECT_EQ(CurrentTab(), 0);
  EXPECT_TRUE(IsWindowVisible(Item(IDC_FIND_TEXT)));
  EXPECT_FALSE(IsWindowVisible(Item(IDC_REPLACE_TEXT)));
  EXPECT_FALSE(IsWindowVisible(Item(IDC_REPLACE_ALL)));
  for (int box : {IDC_FIND_TEXT, IDC_REPLACE_TEXT}) {
    // The lowest two style bits hold the kind of combo box. CBS_DROPDOWN is the kind with an edit
    // box that accepts any text.
    EXPECT_EQ(GetWindowLongPtrW(Item(box), GWL_STYLE) & 3, CBS_DROPDOWN);
    EXPECT_EQ(SendMessageW(Item(box), CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(WindowTextUtf8(Item(box)), "");
  }
  for (int box : {IDC_FIND_CASE, IDC_FIND_WRAP, IDC_REPLACE_CASE, IDC_REPLACE_WRAP}) {
    EXPECT_EQ(IsDlgButtonChecked(window, box), BST_UNCHECKED);
  }
  EXPECT_EQ(WindowStatus(), "");

  // A click on the other tab shows its page.
  SendMessageW(Item(IDC_FIND_TABS), TCM_SETCURFOCUS, 1, 0);
  // TCM_SETCURFOCUS notifies the parent of the change as a click does. TCM_SETCURSEL would not,
  // and the pages would stay as they were.
  EXPECT_EQ(CurrentTab(), 1);
  EXPECT_TRUE(IsWindowVisible(Item(IDC_REPLACE_ALL)));
  EXPECT_FALSE(IsWindowVisible(Item(IDC_FIND_FROM_TOP)));
}

TEST_F(FindReplaceWindowTest, FindWalksTheMatchesAndWrapsOnce) {
  Open({"app.exe", "readme.txt", "lib\\App.EXE"});
  SetText(IDC_FIND_TEXT, "EXE");
  // Without the case box, "EXE" matches rows 0 and 2. The search from the top selects row 0, and
  // the next one goes on after it.
  Click(IDC_FIND_FROM_TOP);
  EXPECT_EQ(Selection(), std::vector<int>{0});
  EXPECT_EQ(WindowStatus(), "在第1项找到符合条件的记录。");
  Click(IDC_FIND_NEXT);
  EXPECT_EQ(Selection(), std::vector<int>{2});
  EXPECT_EQ(WindowStatus(), "在第3项找到符合条件的记录。");
  Click(IDC_FIND_NEXT);
  // With no match left and wrap off, the old selection is cleared and not kept.
  EXPECT_EQ(Selection(), std::vector<int>{});
  EXPECT_EQ(WindowStatus(), "没有找到符合的记录。");

  Click(IDC_FIND_WRAP);
  Click(IDC_FIND_NEXT);  // wraps to the top and finds the first row again
  EXPECT_EQ(Selection(), std::vector<int>{0});
  EXPECT_EQ(WindowStatus(), "在第1项找到符合条件的记录。");

  // With case on, only "lib\App.EXE" matches, so the search from the top passes over row 0.
  Click(IDC_FIND_CASE);
  Click(IDC_FIND_FROM_TOP);
  EXPECT_EQ(Selection(), std::vector<int>{2});
  // The start index is the row after the match, here 2 + 1, and may therefore equal the number of
  // rows.
  EXPECT_EQ(state.FindStartIndex, 3);
  EXPECT_FALSE(state.ListModified());
}

TEST_F(FindReplaceWindowTest, ReplaceTabSwitchesTheSameWindowAndReplaces) {
  Open({"Tmp\\tmp.dat", "Tmp\\tmp.dat", "a.exe", "b.EXE"});
  SendMessageW(main, WM_COMMAND, IDM_REPLACE, 0);
  EXPECT_EQ(FindProgramWindow(WindowId::FindReplace), window);
  EXPECT_EQ(CurrentTab(), 1);
  EXPECT_FALSE(IsWindowVisible(Item(IDC_FIND_TEXT)));
  EXPECT_TRUE(IsWindowVisible(Item(IDC_REPLACE_TEXT)));
  EXPECT_TRUE(IsWindowVisible(Item(IDC_REPLACE_WITH)));

  SetText(IDC_REPLACE_TEXT, "tmp");
  SetText(IDC_REPLACE_WITH, "cache");
  // Case is still off, so both "Tmp" and "tmp" in the first row change in one click, giving
  // "cache\cache.dat".
  Click(IDC_REPLACE_ONE);
  // With case on, only the lower-case part of the second row matches, so its folder name "Tmp"
  // stays.
  Click(IDC_REPLACE_CASE);
  Click(IDC_REPLACE_ONE);  // the first row no longer matches: the second one changes
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"cache\\cache.dat", "Tmp\\cache.dat", "a.exe", "b.EXE"}));
  EXPECT_EQ(WindowStatus(), "");  // a single replace writes no status
  EXPECT_TRUE(state.ListModified());

  SetText(IDC_REPLACE_TEXT, "Tmp");
  Click(IDC_REPLACE_FIND_NEXT);  // the replace tab's text (the find tab's box is empty)
  EXPECT_EQ(WindowStatus(), "在第2项找到符合条件的记录。");

  // Turns case off again, so that "exe" also matches "b.EXE" and two rows are replaced.
  Click(IDC_REPLACE_CASE);
  SetText(IDC_REPLACE_TEXT, "exe");
  SetText(IDC_REPLACE_WITH, "dll");
  Click(IDC_REPLACE_ALL);
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"cache\\cache.dat", "Tmp\\cache.dat", "a.dll", "b.dll"}));
  EXPECT_EQ(WindowStatus(), "共替换2项。");
  // The list control shows the new names only after the pending messages have run.
  PumpPending();
  EXPECT_EQ(ListCell(List(), 3, 1), "b.dll");

  SetFocus(List());
  PressKey(List(), 'F', 1);  // Ctrl+F in the list
  EXPECT_EQ(FindProgramWindow(WindowId::FindReplace), window);
  EXPECT_EQ(CurrentTab(), 0);
  EXPECT_TRUE(IsWindowVisible(Item(IDC_FIND_TEXT)));
  EXPECT_FALSE(IsWindowVisible(Item(IDC_REPLACE_ALL)));

  SendMessageW(window, WM_CLOSE, 0, 0);
  // Closing destroys the window, so the one opened next starts with empty boxes.
  EXPECT_FALSE(IsWindow(window));
  SendMessageW(main, WM_COMMAND, IDM_REPLACE, 0);  // a new window starts on the replace tab
  window = FindProgramWindow(WindowId::FindReplace);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CurrentTab(), 1);
  EXPECT_EQ(WindowTextUtf8(Item(IDC_REPLACE_TEXT)), "");
}

TEST_F(FindReplaceWindowTest, ResizeMovesTheBoxesAndButtons) {
  Open({});
  for (int width : {460, 600}) {
    SetClientWidth(width);
    RECT client{};
    GetClientRect(window, &client);
    // The rest relies on the exact client width, so the test stops if the window did not take it.
    ASSERT_EQ(client.right, width);
    RECT tabs = ChildRect(IDC_FIND_TABS);
    RECT status = ChildRect(IDC_FIND_STATUS);
    EXPECT_EQ(tabs.right - tabs.left, width);
    EXPECT_EQ(tabs.bottom, client.bottom - (status.bottom - status.top));
    // From the left: a margin of 10 and a label of 85, then the box, a gap of 10, the button of 85
    // and a margin of 10. Only the box takes up a change of width.
    int boxWidth = width - Scaled(10) - Scaled(85) - Scaled(85) - Scaled(20);
    for (int box : {IDC_FIND_TEXT, IDC_REPLACE_TEXT, IDC_REPLACE_WITH}) {
      RECT rect = ChildRect(box);
      EXPECT_EQ(rect.left, Scaled(95)) << box;
      EXPECT_EQ(rect.right - rect.left, boxWidth) << box;
    }
    for (int button : {IDC_FIND_FROM_TOP, IDC_FIND_NEXT, IDC_REPLACE_FIND_NEXT, IDC_REPLACE_ONE, IDC_REPLACE_ALL}) {
      RECT rect = ChildRect(button);
      EXPECT_EQ(rect.left, Scaled(95) + boxWidth + Scaled(10)) << button;
      EXPECT_EQ(rect.right - rect.left, Scaled(85)) << button;
    }
    EXPECT_EQ(ChildRect(IDC_REPLACE_ALL).top, Scaled(90));
    EXPECT_EQ(ChildRect(IDC_REPLACE_WITH).top, Scaled(60));
  }
  // Plain numbers hold only without display scaling. At 460 the box is 460 - 10 - 85 - 85 - 20 =
  // 260 wide, and the button starts at 95 + 260 + 10 = 365.
  if (Scaled(100) == 100) {
    SetClientWidth(460);
    EXPECT_EQ(ChildRect(IDC_FIND_TEXT).right - ChildRect(IDC_FIND_TEXT).left, 260);
    EXPECT_EQ(ChildRect(IDC_REPLACE_ONE).left, 365);
  }
}

// Enter in a box goes through the window's dialog keys, as the program's loop delivers it.
TEST_F(FindReplaceWindowTest, EnterFindsInTheFindBoxAndReplacesInTheReplaceBoxes) {
  Open({"app.exe", "readme.txt", "lib\\app.exe"});
  SetText(IDC_FIND_TEXT, "exe");
  SetFocus(Item(IDC_FIND_TEXT));  // the combo box hands the focus to its edit box
  ASSERT_TRUE(IsChild(Item(IDC_FIND_TEXT), GetFocus()));
  PressKeyInLoop(GetFocus(), VK_RETURN);
  EXPECT_EQ(Selection(), std::vector<int>{0});
  EXPECT_EQ(WindowStatus(), "在第1项找到符合条件的记录。");
  // The second Enter goes on after row 0, so in the find box Enter means find next and not find
  // from the top.
  PressKeyInLoop(GetFocus(), VK_RETURN);
  EXPECT_EQ(Selection(), std::vector<int>{2});
  EXPECT_FALSE(state.ListModified());

  SendMessageW(main, WM_COMMAND, IDM_REPLACE, 0);
  SetText(IDC_REPLACE_TEXT, "app");
  SetText(IDC_REPLACE_WITH, "tool");
  SetFocus(Item(IDC_REPLACE_WITH));
  // The last find stopped at row 2, yet row 0 changes: a single replace takes the first matching
  // row from the top.
  PressKeyInLoop(GetFocus(), VK_RETURN);
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"tool.exe", "readme.txt", "lib\\app.exe"}));
  // Enter works the same in both replace boxes. Row 0 no longer contains "app", so now row 2
  // changes.
  SetFocus(Item(IDC_REPLACE_TEXT));
  PressKeyInLoop(GetFocus(), VK_RETURN);
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"tool.exe", "readme.txt", "lib\\tool.exe"}));
  EXPECT_EQ(WindowStatus(), "在第3项找到符合条件的记录。");  // a single replace writes no status
  EXPECT_TRUE(state.ListModified());

  SetFocus(Item(IDC_REPLACE_CASE));  // Enter elsewhere does nothing
  PressKeyInLoop(GetFocus(), VK_RETURN);
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"tool.exe", "readme.txt", "lib\\tool.exe"}));
  // An Enter that does nothing must not close the window either.
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(FindReplaceWindowTest, F3FindsNextWithTheWindowsCurrentSettingsOrOpensIt) {
  OpenMain();
  for (const char* name : {"a.exe", "b.dll", "c.EXE", "d.dll"}) state.entries.AppendEntry(FileEntry{name, "", 0, ""});
  PressKey(List(), VK_F3, 0);  // no window yet: it opens on its find tab and finds nothing
  window = FindProgramWindow(WindowId::FindReplace);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CurrentTab(), 0);
  EXPECT_EQ(WindowStatus(), "");
  EXPECT_EQ(Selection(), std::vector<int>{});

  // F3 is pressed in the main window's list but reads its text from the find window's current tab.
  SetText(IDC_FIND_TEXT, "exe");
  PressKey(List(), VK_F3, 0);
  EXPECT_EQ(Selection(), std::vector<int>{0});
  PressKey(List(), VK_F3, 0);
  EXPECT_EQ(Selection(), std::vector<int>{2});
  EXPECT_EQ(WindowStatus(), "在第3项找到符合条件的记录。");

  // The current tab's settings count: from the replace tab, its own text.
  SendMessageW(main, WM_COMMAND, IDM_REPLACE, 0);
  SetText(IDC_REPLACE_TEXT, "dll");
  SendMessageW(main, WM_COMMAND, IDM_FIND_NEXT, 0);  // the menu item does the same
  // Rows 1 and 3 contain "dll". The search goes on after the last match at row 2, so it finds row
  // 3 and not row 1.
  EXPECT_EQ(Selection(), std::vector<int>{3});
  EXPECT_FALSE(state.ListModified());
  EXPECT_EQ(FindProgramWindow(WindowId::FindReplace), window);
}

TEST_F(FindReplaceWindowTest, EscClosesTheWindow) {
  Open({"a.exe"}, IDM_REPLACE);
  // Sent through the program's loop, because Esc is handled there as a dialog key and not by the
  // box itself.
  PressKeyInLoop(Item(IDC_REPLACE_WITH), VK_ESCAPE);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(FindReplaceWindowTest, FocusedButtonBecomesTheDefaultButton) {
  Open({}, IDM_REPLACE);
  HWND one = Item(IDC_REPLACE_ONE);
  HWND all = Item(IDC_REPLACE_ALL);
  SetFocus(one);
  EXPECT_TRUE(SendMessageW(one, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  SetFocus(all);
  EXPECT_TRUE(SendMessageW(all, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  // The default mark must leave the first button when the second gets the focus, so that there is
  // a single default button for Enter.
  EXPECT_FALSE(SendMessageW(one, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
}

}  // namespace
}  // namespace tarvelo::testing
