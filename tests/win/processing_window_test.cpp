// The processing window through its buttons and drops: AddSources, 删除, 清空, 取消 and
// 开始处理 with the run it starts.
#include <windows.h>
#include <commctrl.h>

#include "common/utf8.h"
#include "win/window_classes.h"
#include "app/processing/win/processing_window.h"
#include "app/processing/win/source_pickers.h"
#include "win/controls.h"
#include "tests/test_files.h"
#include "tests/win/folder_dialog_answer.h"
#include "tests/win/gui_test_support.h"

namespace tarvelo::testing {
namespace {

// Drives the processing window through its real controls and reads the outcome back from them,
// from the main list and from the messages the port recorded. A test calls Open first, since the
// other helpers work on the window handle it stores. Clicks and drops are sent, not posted, so
// their whole effect, even a complete run, is there to check when the helper returns. The handle
// is kept after the window closes, which lets a test ask whether it is gone.
class ProcessingWindowTest : public GuiTest {
 protected:
  HWND Open(const std::vector<std::string>& pending = {}) {
    OpenMain();
    // The sources must be in the state before the window opens, because it fills its list from
    // them on opening.
    state.PendingSources = pending;
    port.OpenWindow(WindowId::Processing);
    window = FindProgramWindow(WindowId::Processing);
    // Null when no window opened, which is why some tests assert on the result before going on.
    return window;
  }
  HWND Sources() const { return GetDlgItem(window, IDC_SOURCE_LIST); }
  int SourceCount() const { return static_cast<int>(SendMessageW(Sources(), LVM_GETITEMCOUNT, 0, 0)); }
  std::string Root() const { return WindowTextUtf8(GetDlgItem(window, IDC_ROOT_FOLDER)); }
  void Click(int id) const { SendMessageW(GetDlgItem(window, id), BM_CLICK, 0, 0); }
  void Drop(const std::vector<std::string>& paths) const {
    SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
  }

  HWND window = nullptr;
};

TEST_F(ProcessingWindowTest, OpensWithThePendingSourcesAndDisablesTheMainWindow) {
  TempFolder folder;
  std::string a = folder.Write("pub/a.txt", "a");
  std::string b = folder.Write("pub/b.txt", "b");
  ASSERT_NE(Open({a, b}), nullptr);
  EXPECT_FALSE(IsWindowEnabled(main));
  ASSERT_EQ(SourceCount(), 2);
  EXPECT_EQ(ListCell(Sources(), 0, 1), "文件");
  EXPECT_EQ(ListCell(Sources(), 1, 2), b);
  // The root box gets the folder that holds both files, with a closing backslash.
  EXPECT_EQ(Root(), folder.Path("pub") + "\\");
  // The columns were fitted: the path column is wider than its initial 50 pixels.
  EXPECT_GT(ColumnWidth(Sources(), 2), 50);
}

TEST_F(ProcessingWindowTest, NewListOpensItEmpty) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(SourceCount(), 0);
  EXPECT_EQ(Root(), "");
}

TEST_F(ProcessingWindowTest, DropAddsFoldersAndSkipsCaseInsensitiveDuplicates) {
  TempFolder folder;
  std::string bin = folder.MakeFolder("pub/bin");
  std::string file = folder.Write("pub/A.TXT", "a");
  Open();
  Drop({bin, file});
  std::string lowered = file;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes of a non-ASCII path can give where char is signed.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Typed text marks the box: had the second drop worked the root out again, the text would be
  // gone.
  SetWindowTextW(GetDlgItem(window, IDC_ROOT_FOLDER), L"typed");
  Drop({lowered});
  ASSERT_EQ(SourceCount(), 2);
  EXPECT_EQ(ListCell(Sources(), 0, 1), "文件夹");
  EXPECT_EQ(ListCell(Sources(), 1, 1), "文件");
  EXPECT_EQ(Root(), "typed");  // nothing added, the box stays as typed
}

TEST_F(ProcessingWindowTest, AddFolderAddsTheFolderTypedIntoTheChooserAndCancelAddsNothing) {
  TempFolder folder;
  const std::string app = folder.MakeFolder("trees/v2/app");
  folder.Write("trees/v2/app/a.txt", "a");
  ASSERT_NE(Open(), nullptr);

  FolderDialogSeen cancelled;
  AnswerFolderDialog(cancelled, Utf8ToWide(app), false);
  Click(IDC_ADD_FOLDER);
  ASSERT_TRUE(cancelled.shown);
  EXPECT_EQ(SourceCount(), 0);
  EXPECT_EQ(Root(), "");

  FolderDialogSeen seen;
  AnswerFolderDialog(seen, Utf8ToWide(app), true);
  Click(IDC_ADD_FOLDER);
  ASSERT_TRUE(seen.shown);
  EXPECT_TRUE(seen.pathBox);
  EXPECT_EQ(seen.title, "请选择文件夹");
  EXPECT_EQ(seen.owner, window);
  EXPECT_FALSE(seen.ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(window));
  ASSERT_EQ(SourceCount(), 1);
  EXPECT_EQ(ListCell(Sources(), 0, 1), "文件夹");
  EXPECT_EQ(ListCell(Sources(), 0, 2), app);
}

TEST_F(ProcessingWindowTest, DeleteRemovesSelectedSourcesAndClearEmptiesTheList) {
  TempFolder folder;
  std::vector<std::string> files;
  for (int i = 0; i < 5; ++i) files.push_back(folder.Write("f" + std::to_string(i) + ".txt", "x"));
  Open(files);
  ASSERT_EQ(SourceCount(), 5);
  // Rows 2 and 3 are neighbours on purpose. Deleting upwards by the old numbers would take f0,
  // then f3, then find no row 3, and leave three rows instead of f1 and f4.
  for (int row : {0, 2, 3}) SelectInList(Sources(), row);
  Click(IDC_DELETE_SOURCES);
  ASSERT_EQ(SourceCount(), 2);
  EXPECT_EQ(ListCell(Sources(), 0, 2), folder.Path("f1.txt"));
  EXPECT_EQ(ListCell(Sources(), 1, 2), folder.Path("f4.txt"));
  Click(IDC_CLEAR_SOURCES);
  EXPECT_EQ(SourceCount(), 0);
  // With no sources left, a start only reports the error, and the window stays open so that some
  // can be added.
  Click(IDC_START_PROCESSING);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "请拖入或打开需要处理的文件或文件夹。");
  EXPECT_EQ(port.messages[0].caption, "错误");
  EXPECT_EQ(port.messages[0].owner, WindowId::Processing);
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(ProcessingWindowTest, CancelEnablesTheMainWindowAndLeavesTheList) {
  Open();
  // These rows are in the main list, not among the sources, and have to outlast the cancel.
  AddRows(2);
  Click(IDC_CANCEL_PROCESSING);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(ListRowCount(), 2);
}

TEST_F(ProcessingWindowTest, EscClosesLikeCancel) {
  Open();
  AddRows(2);
  // The key goes to the root box, a child control, so Esc must close the window even while the
  // user is typing there.
  PressKeyInLoop(GetDlgItem(window, IDC_ROOT_FOLDER), VK_ESCAPE);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(ListRowCount(), 2);
}

TEST_F(ProcessingWindowTest, StartDuringAJobIsRefusedAndTheWindowStays) {
  TempFolder folder;
  Open({folder.Write("pub/a.txt", "abc")});
  // A job set by hand stands in for a running one. The refused start must leave the source in the
  // window and add no row to the main list.
  state.RunningJob = Job::ReplaceAll;
  Click(IDC_START_PROCESSING);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "正在处理中，请稍后再试。");
  EXPECT_EQ(port.messages[0].owner, WindowId::Processing);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(state.entries.RowCount(), 0);
  EXPECT_EQ(SourceCount(), 1);
}

TEST_F(ProcessingWindowTest, StartRunsTheProcessingRunIntoTheMainList) {
  TempFolder folder;
  folder.Write("pub/a.txt", "");
  folder.Write("pub/sub/c.txt", "abc");
  std::string pub = folder.Path("pub");
  Open({pub});
  Click(IDC_START_PROCESSING);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(IsWindowEnabled(main));
  ASSERT_EQ(ListRowCount(), 2);
  // Names start at the dropped folder itself, not inside it, and files in subfolders are included.
  EXPECT_EQ(ListCell(List(), 0, 1), "pub\\a.txt");
  EXPECT_EQ(ListCell(List(), 0, 2), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(ListCell(List(), 1, 1), "pub\\sub\\c.txt");
  EXPECT_EQ(StatusText(), "处理完成，列表共有2条数据。");
  EXPECT_TRUE(port.messages.empty());  // an empty list asks nothing
}

// A file held open without sharing cannot be read: after the final status text a real
// warning box, owned by the main window, says so.
TEST_F(ProcessingWindowTest, ARunWithAnUnreadableFileEndsWithAWarningBox) {
  TempFolder folder;
  folder.Write("pub/a.txt", "abc");
  const std::string locked = folder.Write("pub/b.bin", "held");
  // Share mode 0 makes every other attempt to open the file fail while this handle is open, so it
  // may be closed only after the click has returned.
  HANDLE hold = CreateFileW(Utf8ToWide(locked).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(hold, INVALID_HANDLE_VALUE);
  Open({folder.Path("pub")});
  port.realMessageBoxes = true;
  MessageBoxSeen seen;
  std::string statusWhenShown;
  WhenDialogShows([&](HWND box) {
    seen = ReadMessageBox(box);
    // Read while the box is still up, which proves that the final status text was set before the
    // warning appeared.
    statusWhenShown = StatusText();
    SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  });
  Click(IDC_START_PROCESSING);
  CloseHandle(hold);

  ASSERT_EQ(ListRowCount(), 2);
  // The unreadable file keeps its row, with an empty MD5, instead of being dropped from the list.
  EXPECT_EQ(ListCell(List(), 1, 2), "");
  EXPECT_EQ(seen.caption, "提示");
  EXPECT_EQ(seen.text, "有1个文件无法读取，列表中它们的MD5为空、大小为0：\r\npub\\b.bin");
  EXPECT_EQ(seen.owner, main);
  // The port records the message even when it shows a real box.
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(statusWhenShown, "处理完成，列表共有2条数据。");
}

TEST_F(ProcessingWindowTest, StartIntoAListWithRowsAsksWithNoFocused) {
  TempFolder folder;
  Open({folder.Write("one.txt", "1")});
  AddRows(1);
  Click(IDC_START_PROCESSING);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "是否清空列表数据重新开始？");
  EXPECT_EQ(port.messages[0].caption, "清空列表");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Question);
  // With the focus on No, a hasty Enter does not clear the list.
  EXPECT_TRUE(port.messages[0].focusNo);
  EXPECT_EQ(ListRowCount(), 2);  // answered No: appended after the old row
}

// The default button is the one Enter presses. It has to follow the focus, and the button that
// loses the focus must give the role up, or two would claim it at once.
TEST_F(ProcessingWindowTest, FocusedButtonBecomesTheDefaultButton) {
  Open();
  HWND start = GetDlgItem(window, IDC_START_PROCESSING);
  HWND cancel = GetDlgItem(window, IDC_CANCEL_PROCESSING);
  SetFocus(cancel);
  EXPECT_TRUE(SendMessageW(cancel, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  SetFocus(start);
  EXPECT_TRUE(SendMessageW(start, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  EXPECT_FALSE(SendMessageW(cancel, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
}

TEST(SourcePickersTest, ReadsTheMultiSelectionResult) {
  using List = std::vector<std::string>;
  // The explicit lengths keep the embedded nulls, at the first of which a plain literal would end.
  // A single choice comes as one full path.
  EXPECT_EQ(SelectedFilePaths(std::wstring(L"C:\\pub\\a.txt\0\0", 15)), List{"C:\\pub\\a.txt"});
  // Several choices come as the folder, then the bare names, each ended by a null. The extra
  // parentheses stop the macro from splitting its arguments at the comma inside the braces.
  EXPECT_EQ(SelectedFilePaths(std::wstring(L"C:\\pub\0a.txt\0b.txt\0\0", 21)), (List{"C:\\pub\\a.txt", "C:\\pub\\b.txt"}));
  // A drive root already ends in a backslash, so joining must not add a second one.
  EXPECT_EQ(SelectedFilePaths(std::wstring(L"D:\\\0x.dll\0y.dll\0\0", 17)), (List{"D:\\x.dll", "D:\\y.dll"}));
  EXPECT_EQ(SelectedFilePaths(std::wstring(L"\0\0", 2)), List{});
}

}  // namespace
}  // namespace tarvelo::testing
