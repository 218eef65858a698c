// One job at a time through the real windows: a long load named on the command line
// while the user opens, starts a new list, drops and saves; 全部替换 and 替换 while a
// cleanup runs.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/win/main_menu.h"
#include "common/file_system.h"
#include "common/utf8.h"
#include "tests/test_files.h"
#include "tests/win/gui_test_support.h"
#include "tools/win/cleanup_window.h"
#include "tools/win/find_replace_window.h"
#include "win/controls.h"
#include "win/window_classes.h"

namespace tarvelo::testing {
namespace {

using OneJobAtATime = GuiTest;

// The last command below waits for exactly this pump and the others need lower ones, so keep the
// value above 250000. The status text check spells it out in digits and has to change with it.
constexpr int kLargeListRows = 300000;

// Both the list's text and the check after the load take names from here, so row 7 must come back
// as bin\part7.dat in place 7.
std::string RowName(int row) { return "bin\\part" + std::to_string(row) + ".dat"; }

// ASCII only, so the text is its own GBK bytes.
std::string LargeXmlList() {
  std::string text = "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<UpdateList>";
  // A row with a six-digit number takes 94 bytes, so 100 a row, 30 million in all, lets the text
  // grow without being moved.
  text.reserve(static_cast<size_t>(kLargeListRows) * 100);
  for (int row = 0; row < kLargeListRows; ++row) {
    text += "\r\n\t<Param FileName=\"" + RowName(row) + "\" MD5=\"D41D8CD98F00B204E9800998ECF8427E\" Size=\"" +
            std::to_string(row) + "\"/>";
  }
  return text + "\r\n</UpdateList>";
}

TEST_F(OneJobAtATime, CommandsDuringALoadAreRefusedAndTheListIsTheFilesAlone) {
  TempFolder folder;
  const std::string bytes = LargeXmlList();
  const std::string path = folder.Write("large.xml", bytes);
  const std::string dropped = folder.Write("dropped.txt", "x");
  // The load pumps once per row: each command arrives at a pump of its own, spread
  // over the load, among the load's own events.
  const std::vector<std::pair<int, std::function<void()>>> arrivals = {
      {1, [&] { SendMessageW(main, WM_COMMAND, IDM_OPEN_LIST, 0); }},
      {50000, [&] { SendMessageW(main, WM_COMMAND, IDM_NEW_LIST, 0); }},
      {100000, [&] { SendMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({dropped})), 0); }},
      {150000, [&] { PressKey(List(), 'S', 1); }},
      {200000, [&] { SendMessageW(main, WM_COMMAND, IDM_CLOSE_LIST, 0); }},
      {250000, [&] { PressKey(List(), 'O', 1); }},
      {kLargeListRows, [&] { SendMessageW(main, WM_COMMAND, IDM_SAVE_LIST_AS, 0); }},
  };
  // Counts the entries queued so far. Empty entries fill the gaps, so an action ends up as entry
  // number "at", counted from 1: after the first action, 49998 empty ones precede the one for
  // 50000. The positions must rise strictly, or an action lands later than its number says.
  int pump = 0;
  for (const auto& [at, action] : arrivals) {
    for (; pump + 1 < at; ++pump) port.duringPump.emplace_back();
    port.duringPump.push_back(action);
    ++pump;
  }
  // Yes answers and save paths lie ready, so a command that got past the refusal could run on and
  // show up in the checks below instead of stopping at a question.
  port.answers = {true, true, true};
  port.dialogPaths = {folder.Path("other.xml"), folder.Path("other.xml")};

  OpenMain(path);  // the load runs inside the start-up message
  // An entry left over would mean that some command never arrived, and the count of refusals below
  // would prove nothing.
  ASSERT_TRUE(port.duringPump.empty()) << "the load pumped fewer times than it has rows";

  ASSERT_EQ(port.messages.size(), arrivals.size());
  for (const RecordedMessage& message : port.messages) {
    EXPECT_EQ(message.text, "正在处理中，请稍后再试。");
    EXPECT_EQ(message.caption, "操作终止");
    EXPECT_EQ(message.icon, MessageIcon::Error);
    EXPECT_EQ(message.owner, WindowId::Main);
    EXPECT_FALSE(message.question);
  }
  // A refusal must come before any side effect: no file dialog was asked for, and neither the new
  // list nor the drop opened the processing window, which would have disabled the main one.
  EXPECT_TRUE(port.openRequests.empty());
  EXPECT_TRUE(port.saveRequests.empty());
  EXPECT_EQ(FindProgramWindow(WindowId::Processing), nullptr);
  EXPECT_TRUE(IsWindowEnabled(main));

  const std::vector<FileEntry>& rows = state.entries.Rows();
  ASSERT_EQ(rows.size(), static_cast<size_t>(kLargeListRows));
  for (int row = 0; row < kLargeListRows; ++row) {
    const FileEntry& entry = rows[static_cast<size_t>(row)];
    // Name and size both carry the row number, so a lost, doubled or swapped row shows here. The
    // loop stops at the first mismatch, as one shift would fail every row after it.
    if (entry.FileName != RowName(row) || entry.Size != row) {
      ADD_FAILURE() << "row " << row << " is " << entry.FileName << " of " << entry.Size;
      break;
    }
  }
  EXPECT_EQ(state.CurrentListPath, path);
  EXPECT_FALSE(state.ListModified());
  EXPECT_FALSE(state.SaveAsRequested);
  EXPECT_FALSE(state.Busy());
  EXPECT_EQ(ListRowCount(), kLargeListRows);
  EXPECT_EQ(StatusText(), "共有300000条记录。");
  // The file still has the bytes it was written with, so no save reached it during the load.
  EXPECT_EQ(ReadBytes(path), bytes);
  EXPECT_FALSE(PathExists(folder.Path("other.xml")));

  // Once the load is over, the same commands work again.
  PressKey(List(), 'S', 1);
  EXPECT_EQ(port.messages.size(), arrivals.size() + 1);
  EXPECT_EQ(port.messages.back().text, "保存成功！\r\n" + path);
}

// The find window's buttons are clicked from inside the cleanup's own pumping, so the replace code
// is entered while the cleanup is still on the stack.
TEST_F(OneJobAtATime, ReplaceDuringACleanupIsRefusedAndTheCleanupEndsAsWithoutIt) {
  OpenMain();
  for (const char* name : {"a.log", "app.exe", "b.tmp", "app.ini", "tool.exe"}) {
    state.entries.AppendEntry(FileEntry{name, "", 1, "1 B"});
  }
  // The find window stays usable beside the cleanup window, which disables only the main one.
  SendMessageW(main, WM_COMMAND, IDM_REPLACE, 0);
  HWND find = FindProgramWindow(WindowId::FindReplace);
  ASSERT_NE(find, nullptr);
  SetWindowTextUtf8(GetDlgItem(find, IDC_REPLACE_TEXT), "app");
  SetWindowTextUtf8(GetDlgItem(find, IDC_REPLACE_WITH), "renamed");
  SendMessageW(main, WM_COMMAND, IDM_CLEANUP, 0);
  HWND cleanup = FindProgramWindow(WindowId::Cleanup);
  ASSERT_NE(cleanup, nullptr);
  ASSERT_TRUE(IsWindowEnabled(find));

  bool ranDuringCleanup = false;
  // Two empty entries let the first two pumps pass, so the clicks arrive at the third, once the
  // cleanup is under way. The flag records that it really was the running job then.
  port.duringPump = {{}, {}, [&] {
                       ranDuringCleanup = state.RunningJob == Job::Cleanup;
                       SendMessageW(GetDlgItem(find, IDC_REPLACE_ALL), BM_CLICK, 0, 0);
                       SendMessageW(GetDlgItem(find, IDC_REPLACE_ONE), BM_CLICK, 0, 0);
                     }};
  // SendMessageW returns only when the click is fully handled, so the cleanup, the nested clicks
  // and the closing message are all over at the next line.
  SendMessageW(GetDlgItem(cleanup, IDC_CLEANUP_START), BM_CLICK, 0, 0);

  EXPECT_TRUE(ranDuringCleanup);
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"app.exe", "tool.exe"}));
  // Two refusals come first, in click order, then the cleanup's own result: five rows less three
  // leaves two.
  ASSERT_EQ(port.messages.size(), 3u);
  for (int refusal : {0, 1}) {
    EXPECT_EQ(port.messages[refusal].text, "正在处理中，请稍后再试。");
    EXPECT_EQ(port.messages[refusal].caption, "操作终止");
    EXPECT_EQ(port.messages[refusal].icon, MessageIcon::Error);
    EXPECT_EQ(port.messages[refusal].owner, WindowId::FindReplace);
  }
  EXPECT_EQ(port.messages[2].text, "已清理符合条件的3条记录。");
  EXPECT_EQ(port.messages[2].owner, WindowId::Cleanup);
  EXPECT_TRUE(state.entries.SelectedRows().empty());
  EXPECT_FALSE(state.Busy());

  // Idle again: 全部替换 works.
  SendMessageW(GetDlgItem(find, IDC_REPLACE_ALL), BM_CLICK, 0, 0);
  // Only app.exe still holds the searched text, as app.ini went with the cleanup; tool.exe has no
  // match and keeps its name.
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"renamed.exe", "tool.exe"}));
}

TEST_F(OneJobAtATime, RealRefusalBoxIsOwnedByTheWindowTheUserActedIn) {
  OpenMain();
  state.entries.AppendEntry(FileEntry{"a.exe", "", 1, "1 B"});
  SendMessageW(main, WM_COMMAND, IDM_REPLACE, 0);
  HWND find = FindProgramWindow(WindowId::FindReplace);
  ASSERT_NE(find, nullptr);
  port.realMessageBoxes = true;
  // Setting the job by hand makes the program busy without a real load having to run.
  state.RunningJob = Job::Load;
  HWND owner = nullptr;
  // Has to be set up before the click, which does not return until the box is answered.
  WhenDialogShows([&](HWND box) {
    owner = GetWindow(box, GW_OWNER);
    SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  });
  SendMessageW(GetDlgItem(find, IDC_REPLACE_ALL), BM_CLICK, 0, 0);
  EXPECT_EQ(owner, find);
}

}  // namespace
}  // namespace tarvelo::testing
