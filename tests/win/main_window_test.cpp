// The main window driven through its messages: start-up, the close question, drops,
// layout, the list's keys and right click, and the virtual list kept in step with
// EntryList.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/win/main_menu.h"
#include "app/win/main_window.h"
#include "win/controls.h"
#include "win/window_classes.h"
#include "common/gbk.h"
#include "common/utf8.h"
#include "tests/win/gui_test_support.h"
#include "tests/test_files.h"
#include "tests/unsaved_edit.h"

namespace tarvelo::testing {
namespace {

using MainWindowTest = GuiTest;

// The names go in as they are, so one with a quote or an ampersand would break the XML. The
// declaration says gb18030 while the text is built from UTF-8, so a caller with names beyond ASCII
// must convert the result before writing it.
std::string XmlList(const std::vector<std::string>& names) {
  std::string text = "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<UpdateList>";
  for (const std::string& name : names) {
    text += "\r\n\t<Param FileName=\"" + name + "\" MD5=\"D41D8CD98F00B204E9800998ECF8427E\" Size=\"1536\"/>";
  }
  return text + "\r\n</UpdateList>";
}

TEST_F(MainWindowTest, LoadsTheListNamedOnTheCommandLineWhenFirstActivated) {
  TempFolder folder;
  std::optional<std::string> gbk = Utf8ToGbk(XmlList({"bin\\app.exe", "数据\\配置.ini"}));
  ASSERT_TRUE(gbk);
  std::string path = folder.Write("list.xml", *gbk);
  OpenMain(path);
  // Activation starts the load, so the rows are waited for instead of being read at once.
  ASSERT_TRUE(PumpUntil([&] { return ListRowCount() == 2; }));
  EXPECT_EQ(ListCell(List(), 0, 1), "bin\\app.exe");
  EXPECT_EQ(ListCell(List(), 1, 1), "数据\\配置.ini");
  // The Size of 1536 divided by 1024 is 1.5, shown with two decimals.
  EXPECT_EQ(ListCell(List(), 1, 3), "1.50 KB");
  EXPECT_EQ(StatusText(), "共有2条记录。");
  EXPECT_FALSE(state.ListModified());
  for (const RecordedMessage& message : port.messages) EXPECT_FALSE(message.question) << message.text;
}

TEST_F(MainWindowTest, StartsEmptyWithoutAnArgument) {
  OpenMain();
  PumpPending();
  EXPECT_EQ(ListRowCount(), 0);
  EXPECT_EQ(StatusText(), "");
  EXPECT_TRUE(port.messages.empty());
}

TEST_F(MainWindowTest, CreationFailingHalfWayGivesNoWindowAndLeavesTheRowsUnwatched) {
  {
    // The failure comes after the window's own WM_CREATE handling, so whatever that set up has to
    // be undone. The inner scope ends the forced failure before the rest of the test.
    ScopedCreationFailure failure(kMainWindowClass);
    EXPECT_EQ(OpenMainWindow(state, port, std::nullopt, SW_SHOW), nullptr);
  }
  PumpPending();
  EXPECT_EQ(FindProgramWindow(WindowId::Main), nullptr);
  // The half-made window had begun to watch the rows; a change must not reach it.
  AddRows(3);
  EXPECT_EQ(state.entries.RowCount(), 3);
}

// Each case has its own AppState and port, so neither edits nor recorded messages carry over. In
// the third case Yes starts a save, the new list has no path, the empty dialogPaths gives an empty
// one, and the close is called off: one question, one save dialog, window still there.
TEST_F(MainWindowTest, CloseQuestionPaths) {
  struct Case {
    bool modified;
    std::deque<bool> answers;
    bool closes;
    size_t questions;
    size_t saveDialogs;
  };
  const Case cases[] = {
      {false, {}, true, 0, 0},     // nothing to lose: closes at once
      {true, {false}, true, 1, 0},  // No: closes without saving
      {true, {true}, false, 1, 1},  // Yes: saves (a new list asks for a file) and stays
  };
  for (const Case& c : cases) {
    AppState caseState;
    ScriptedPort casePort(caseState);
    if (c.modified) testing::MakeUnsavedEdit(caseState);
    casePort.answers = c.answers;
    HWND window = OpenMainWindow(caseState, casePort, std::nullopt, SW_SHOW);
    SendMessageW(window, WM_CLOSE, 0, 0);
    PumpPending();
    EXPECT_EQ(IsWindow(window) == FALSE, c.closes);
    ASSERT_EQ(casePort.messages.size(), c.questions);
    if (c.questions) {
      EXPECT_EQ(casePort.messages[0].text, "文件已被修改，是否保存？\r\n");
      EXPECT_EQ(casePort.messages[0].caption, "保存");
      EXPECT_EQ(casePort.messages[0].icon, MessageIcon::Warning);
      EXPECT_EQ(casePort.messages[0].owner, WindowId::Main);
    }
    EXPECT_EQ(casePort.saveRequests.size(), c.saveDialogs);
    // A window that stayed open still uses caseState and casePort, which end with this round, so
    // it must go first.
    if (IsWindow(window)) DestroyWindow(window);
  }
}

// The menu command must ask the same question as WM_CLOSE. No path is queued, so the save dialog
// counts as cancelled and the window stays.
TEST_F(MainWindowTest, ExitItemClosesThroughTheCloseQuestion) {
  OpenMain();
  testing::MakeUnsavedEdit(state);
  port.answers = {true};  // Yes: save (cancelled) and stay
  SendMessageW(main, WM_COMMAND, IDM_EXIT, 0);
  PumpPending();
  EXPECT_TRUE(IsWindow(main));
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].caption, "保存");
}

TEST_F(MainWindowTest, ClosingDuringALoopStopsTheLoopThenCloses) {
  OpenMain();
  AddRows(20);
  for (int row = 0; row < 20; ++row) SelectInList(List(), row);
  // The close request arrives among the events that the loop's second pump lets run.
  port.duringPump = {[] {}, [&] { PostMessageW(main, WM_CLOSE, 0, 0); }};
  // The loop pumps after each deletion. The first pump passes, the second runs the posted close
  // and returns false, so two of the 20 rows are gone and 18 remain. One false result is expected,
  // as the loop must not pump again after it.
  SendMessageW(main, WM_COMMAND, IDM_DELETE_SELECTED, 0);
  EXPECT_EQ(port.falsePumps, 1);
  EXPECT_EQ(state.entries.RowCount(), 18);  // stopped at the pump after the second deletion
  EXPECT_TRUE(IsWindow(main));             // still there until the loop has returned
  // The close that the loop put off happens here. If it asks its question the answer is No, as
  // none is scripted, and No closes.
  PumpPending();
  EXPECT_FALSE(IsWindow(main));
}

TEST_F(MainWindowTest, DropOpensProcessingWindowWithTheDroppedFiles) {
  TempFolder folder;
  std::vector<std::string> files = {folder.Write("a.txt", "a"), folder.Write("b.txt", "b"),
                                    folder.Write("c.txt", "c")};
  OpenMain();
  SendMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files)), 0);
  EXPECT_EQ(state.PendingSources, files);
  HWND processing = FindProgramWindow(WindowId::Processing);
  ASSERT_NE(processing, nullptr);
  EXPECT_FALSE(IsWindowEnabled(main));
  HWND sources = GetDlgItem(processing, 1202);
  ASSERT_EQ(SendMessageW(sources, LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(ListCell(sources, 2, 1), "文件");
  EXPECT_EQ(ListCell(sources, 2, 2), files[2]);
}

TEST_F(MainWindowTest, OneDroppedItemIsItsPathAlone) {
  TempFolder folder;
  std::string file = folder.Write("only.txt", "x");
  OpenMain();
  SendMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({file})), 0);
  // One element equal to the path: the extra null that ends the drop must not add an empty second
  // item.
  EXPECT_EQ(state.PendingSources, std::vector<std::string>{file});
}

TEST_F(MainWindowTest, DropDuringAProcessingRunIsRefused) {
  TempFolder folder;
  OpenMain();
  state.RunningJob = Job::Processing;
  SendMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({folder.Write("a.txt", "a")})), 0);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "正在处理中，请稍后再试。");
  EXPECT_EQ(port.messages[0].caption, "操作终止");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(FindProgramWindow(WindowId::Processing), nullptr);
  // The refusal must come before the dropped paths are stored.
  EXPECT_TRUE(state.PendingSources.empty());
}

TEST_F(MainWindowTest, RealMessageBoxIsOwnedCaptionedAndAnswered) {
  TempFolder folder;
  OpenMain();
  port.realMessageBoxes = true;
  state.RunningJob = Job::Processing;
  MessageBoxSeen seen;
  // Armed before the drop is sent, because SendMessageW returns only once the box is closed. The
  // click on OK closes it; without that the test would stay in the box's loop.
  WhenDialogShows([&](HWND box) {
    seen = ReadMessageBox(box);
    SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  });
  SendMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({folder.Write("a.txt", "a")})), 0);
  EXPECT_EQ(seen.text, "正在处理中，请稍后再试。");
  EXPECT_EQ(seen.caption, "操作终止");
  EXPECT_EQ(seen.owner, main);
}

TEST_F(MainWindowTest, QuestionWithFocusNoIsAnsweredNoByEnter) {
  OpenMain();
  port.realMessageBoxes = true;
  int focused = 0;
  WhenDialogShows([&](HWND box) {
    focused = GetDlgCtrlID(GetFocus());
    // Enter goes to the box's own loop, which presses the default button.
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(GetFocus(), WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC0000001));
    (void)box;
  });
  // The real box decides here, not the answers queue. The last argument makes No the default
  // button, so Enter gives No and the call returns false.
  bool answer = port.AskYesNo(WindowId::Main, "是否清空列表数据重新开始？", "清空列表", MessageIcon::Question, true);
  EXPECT_EQ(focused, IDNO);
  EXPECT_FALSE(answer);
}

TEST_F(MainWindowTest, ListFillsTheClientAreaAboveTheStatusBarAtAnySize) {
  OpenMain();
  // The expected values come from the client area measured after each resize, because Windows may
  // not grant an outer size as small as the last one.
  const SIZE sizes[] = {{768, 497}, {300, 200}, {1100, 900}, {120, 90}};
  for (SIZE size : sizes) {
    SetWindowPos(main, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    RECT client{}, list{}, status{};
    GetClientRect(main, &client);
    GetWindowRect(List(), &list);
    GetWindowRect(GetDlgItem(main, kStatusBarId), &status);
    POINT topLeft{list.left, list.top};
    ScreenToClient(main, &topLeft);
    EXPECT_EQ(topLeft.x, 0);
    EXPECT_EQ(topLeft.y, 0);
    EXPECT_EQ(list.right - list.left, client.right);
    // Both edges are screen coordinates, so they compare without mapping; equal means neither gap
    // nor overlap.
    EXPECT_EQ(list.bottom, status.top) << size.cx << "x" << size.cy;
  }
}

TEST_F(MainWindowTest, DeleteRemovesScatteredSelectedRowsAndKeepsTheOrder) {
  OpenMain();
  AddRows(10);
  // The gaps matter: deleting 2, 5 and 7 in turn without allowing for the rows that move up would
  // take out row2, row6 and row9 instead.
  for (int row : {2, 5, 7}) SelectInList(List(), row);
  EXPECT_EQ(state.entries.SelectedRows(), (std::vector<int>{2, 5, 7}));
  PressKey(List(), VK_DELETE, 0);
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"row0", "row1", "row3", "row4", "row6", "row8", "row9"}));
  EXPECT_EQ(ListRowCount(), 7);
  EXPECT_EQ(ListCell(List(), 2, 1), "row3");
  EXPECT_TRUE(ListSelection(List()).empty());
  EXPECT_TRUE(state.ListModified());
}

TEST_F(MainWindowTest, DeleteWithoutSelectionChangesNothing) {
  OpenMain();
  AddRows(3);
  PressKey(List(), VK_DELETE, 0);
  EXPECT_EQ(state.entries.RowCount(), 3);
  EXPECT_FALSE(state.ListModified());
}

TEST_F(MainWindowTest, ListSelectionFollowsTheModelAfterDeletionsAbove) {
  OpenMain();
  AddRows(6);
  SelectInList(List(), 4);
  // Changes the model directly, with no command in between, so the control can follow only because
  // the window watches the rows.
  state.entries.DeleteRow(1);  // the selected row moves up to 3
  EXPECT_EQ(ListSelection(List()), (std::vector<int>{3}));
  state.entries.SelectRow(0);  // a selection made by the model shows in the list
  EXPECT_EQ(ListSelection(List()), (std::vector<int>{0, 3}));
}

// The modifiers are the sum PressKey takes: 3 is Ctrl+Shift, 4 is Alt, 5 is Ctrl+Alt. Of the four
// S cases only Ctrl alone may open a dialog; an added modifier makes it a different key. With no
// paths queued, the dialogs that do open count as cancelled.
TEST_F(MainWindowTest, KeyTableRunsOnlyExactModifierMatches) {
  struct Case {
    WPARAM key;
    int modifiers;
    size_t saveDialogs;
    size_t openDialogs;
    bool processingOpens;
  };
  const Case cases[] = {
      {'S', 1, 1, 0, false}, {'S', 3, 0, 0, false}, {'S', 4, 0, 0, false}, {'S', 0, 0, 0, false},
      {'O', 1, 0, 1, false}, {'O', 5, 0, 0, false}, {'N', 1, 0, 0, true},  {'N', 2, 0, 0, false},
  };
  OpenMain();
  for (const Case& c : cases) {
    port.saveRequests.clear();
    port.openRequests.clear();
    PressKey(List(), c.key, c.modifiers);
    HWND processing = FindProgramWindow(WindowId::Processing);
    EXPECT_EQ(port.saveRequests.size(), c.saveDialogs) << char(c.key) << c.modifiers;
    EXPECT_EQ(port.openRequests.size(), c.openDialogs) << char(c.key) << c.modifiers;
    EXPECT_EQ(processing != nullptr, c.processingOpens) << char(c.key) << c.modifiers;
    // Closed before the next case, where FindProgramWindow would otherwise still find it. Closing
    // also has to enable the main window again.
    if (processing) SendMessageW(processing, WM_CLOSE, 0, 0);
  }
  EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(MainWindowTest, FindAndReplaceKeysChooseTheTab) {
  OpenMain();
  // H goes first so that F has a change to make, from 1 back to 0, and a wrongly accepted third
  // key would show as 1.
  PressKey(List(), 'H', 1);
  EXPECT_EQ(state.FindReplaceTab, 1);
  PressKey(List(), 'F', 1);
  EXPECT_EQ(state.FindReplaceTab, 0);
  PressKey(List(), 'H', 3);  // Ctrl+Shift+H is not in the table
  EXPECT_EQ(state.FindReplaceTab, 0);
}

TEST_F(MainWindowTest, KeysStillReachTheListsOwnHandling) {
  OpenMain();
  AddRows(5);
  SetFocus(List());
  LVITEMW focus{};
  // Down moves from the focused row, so row 1 needs the focus as well as the selection for the key
  // to land on row 2.
  focus.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  focus.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(List(), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&focus));
  PressKey(List(), VK_DOWN, 0);
  EXPECT_EQ(ListSelection(List()), (std::vector<int>{2}));
  EXPECT_EQ(state.entries.SelectedRows(), (std::vector<int>{2}));
}

TEST_F(MainWindowTest, RightClickShowsTheMenuAndKeepsTheSelection) {
  OpenMain();
  AddRows(8);
  SelectInList(List(), 3);
  RECT row{};
  // LVM_GETITEMRECT reads from left which part of the row is wanted, then overwrites the
  // rectangle.
  row.left = LVIR_BOUNDS;
  SendMessageW(List(), LVM_GETITEMRECT, 6, reinterpret_cast<LPARAM>(&row));
  // Static because a lambda used as a plain callback cannot capture. It is reset by hand because a
  // static keeps its value if the test runs again in the same process.
  static bool menuShown;
  menuShown = false;
  // The pop-up announces itself to its owner; watching for that does not depend on how
  // long the menu's own loop lasts on a busy machine.
  SUBCLASSPROC watchMenu = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR) -> LRESULT {
    if (message == WM_INITMENUPOPUP) menuShown = true;
    return DefSubclassProc(window, message, wParam, lParam);
  };
  SetWindowSubclass(main, watchMenu, 1, 0);
  // The menu's own loop runs the timer, which closes the menu.
  UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
  SendMessageW(List(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(row.left + 5, row.top + 2));
  KillTimer(nullptr, timer);
  RemoveWindowSubclass(main, watchMenu, 1);
  SendMessageW(List(), WM_RBUTTONUP, 0, MAKELPARAM(row.left + 5, row.top + 2));
  PumpPending();
  EXPECT_TRUE(menuShown);
  EXPECT_EQ(ListSelection(List()), (std::vector<int>{3}));
  // The click was on row 6 but the selection is still row 3, so row3 is deleted and row4 moves up
  // to index 3.
  SendMessageW(main, WM_COMMAND, IDM_DELETE_SELECTED, 0);
  EXPECT_EQ(state.entries.RowCount(), 7);
  EXPECT_EQ(ListCell(List(), 3, 1), "row4");
}

TEST_F(MainWindowTest, MenuBarAndHiddenMenuItems) {
  OpenMain();
  HMENU bar = GetMenu(main);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  wchar_t text[64] = {};
  GetMenuStringW(bar, 0, text, 64, MF_BYPOSITION);
  EXPECT_EQ(WideToUtf8(text), "文件");
  GetMenuStringW(bar, 1, text, 64, MF_BYPOSITION);
  EXPECT_EQ(WideToUtf8(text), "编辑");
  HMENU file = GetSubMenu(bar, 0);
  const char* expected[] = {"新建列表\tCtrl+N", "打开列表文件\tCtrl+O", "比较列表…", "校验文件夹…",
                            "保存列表文件\tCtrl+S", "列表另存为", "签名列表…", "生成签名密钥…",
                            "", "关闭列表文件", "", "导出DLL文件", "DLL使用说明", "", "退出程序"};
  ASSERT_EQ(GetMenuItemCount(file), 15);
  for (int i = 0; i < 15; ++i) {
    text[0] = 0;
    GetMenuStringW(file, i, text, 64, MF_BYPOSITION);
    EXPECT_EQ(WideToUtf8(text), expected[i]) << i;
  }

  HMENU hidden = CreateEntryListMenu();
  const char* hiddenExpected[] = {"删除选中\tDel", "高级删除", "", "查找\tCtrl+F", "查找下一个\tF3", "替换\tCtrl+H",
                                  "", "全选\tCtrl+A", "自动列宽"};
  ASSERT_EQ(GetMenuItemCount(hidden), 9);
  for (int i = 0; i < 9; ++i) {
    text[0] = 0;
    GetMenuStringW(hidden, i, text, 64, MF_BYPOSITION);
    EXPECT_EQ(WideToUtf8(text), hiddenExpected[i]) << i;
  }
  DestroyMenu(hidden);
}

TEST_F(MainWindowTest, CtrlASelectsEveryRowAsDoesTheMenuItem) {
  OpenMain();
  AddRows(4);
  SelectInList(List(), 2);
  PressKey(List(), 'A', 1);
  EXPECT_EQ(ListSelection(List()), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(state.entries.SelectedRows(), (std::vector<int>{0, 1, 2, 3}));
  // Cleared row by row so that the menu command starts with nothing selected and cannot pass on
  // what Ctrl+A left.
  for (int row = 0; row < 4; ++row) SelectInList(List(), row, false);
  SendMessageW(main, WM_COMMAND, IDM_SELECT_ALL, 0);
  EXPECT_EQ(ListSelection(List()), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FALSE(state.ListModified());
}

// Every row selected reaches the list at once; the rows changed after that still do, one
// by one.
TEST_F(MainWindowTest, SelectingEveryRowAndThenChangingSomeKeepsTheListInStep) {
  OpenMain();
  AddRows(5);
  SendMessageW(main, WM_COMMAND, IDM_SELECT_ALL, 0);
  EXPECT_EQ(ListSelection(List()), (std::vector<int>{0, 1, 2, 3, 4}));
  state.entries.DeselectRow(3);
  state.entries.DeselectRow(0);
  EXPECT_EQ(ListSelection(List()), (std::vector<int>{1, 2, 4}));
  state.entries.SelectRow(3);
  state.entries.SelectRow(0);
  EXPECT_EQ(ListSelection(List()), (std::vector<int>{0, 1, 2, 3, 4}));
  state.entries.DeleteRow(2);
  EXPECT_EQ(ListSelection(List()), (std::vector<int>{0, 1, 2, 3}));
  for (int row = 0; row < 4; ++row) state.entries.DeselectRow(row);
  EXPECT_TRUE(ListSelection(List()).empty());
}

TEST_F(MainWindowTest, NewListAnsweredNoChangesNothing) {
  OpenMain();
  AddRows(2);
  testing::MakeUnsavedEdit(state);
  port.answers = {false};
  SendMessageW(main, WM_COMMAND, IDM_NEW_LIST, 0);
  EXPECT_EQ(ListRowCount(), 2);
  EXPECT_EQ(FindProgramWindow(WindowId::Processing), nullptr);
  // The first question used up the No, so a new answer is queued. With Yes the same command
  // empties the list and opens the processing window.
  port.answers = {true};
  SendMessageW(main, WM_COMMAND, IDM_NEW_LIST, 0);
  EXPECT_EQ(ListRowCount(), 0);
  EXPECT_NE(FindProgramWindow(WindowId::Processing), nullptr);
  EXPECT_FALSE(state.ListModified()) << "a new list starts a new history";
  EXPECT_EQ(WindowTextUtf8(main), "Tarvelo");
}

TEST_F(MainWindowTest, CloseListEmptiesTheListAndKeepsTheStatusText) {
  OpenMain();
  AddRows(4);
  state.CurrentListPath = "C:\\lists\\a.xml";
  port.SetStatusText("共有4条记录。");
  // With no unsaved edit the command asks nothing. It clears the rows and the path but must leave
  // the status text set above.
  SendMessageW(main, WM_COMMAND, IDM_CLOSE_LIST, 0);
  EXPECT_EQ(ListRowCount(), 0);
  EXPECT_EQ(state.CurrentListPath, "");
  EXPECT_EQ(StatusText(), "共有4条记录。");
  EXPECT_TRUE(port.messages.empty());
}

}  // namespace
}  // namespace tarvelo::testing
