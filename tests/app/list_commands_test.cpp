/*
 * Drives the list commands, the key handler, the drop handler and the close question without a
 * real window, and checks what each leaves behind. A test prepares an AppState, queues answers and
 * dialog paths in a FakeUiPort, runs a command, then reads the rows, the list's path and the
 * port's record of messages, windows and file dialogs. The queues have to be filled before the
 * call, since a command uses them while it runs. Callbacks given to the port run at a command's
 * pumps, which lets a test change the rows in the middle of a deletion.
 */
#include <gtest/gtest.h>

#include "app/entry_list_keys.h"
#include "app/list_commands.h"
#include "app/main_window_events.h"
#include "common/file_system.h"
#include "tests/fake_ui_port.h"
#include "tests/test_files.h"
#include "tests/unsaved_edit.h"

namespace tarvelo {
namespace {

using testing::FakeUiPort;
using testing::TempFolder;

// Names the rows f0, f1 and so on, so a name still tells a row's first index after deletions.
// Filling does not count as an unsaved edit, and the tests without changes rely on that.
void FillRows(AppState& state, int count) {
  for (int i = 0; i < count; ++i) {
    state.entries.AppendEntry(FileEntry{"f" + std::to_string(i), "", i, ""});
  }
}

std::vector<std::string> FileNames(const AppState& state) {
  std::vector<std::string> names;
  for (const FileEntry& row : state.entries.Rows()) names.push_back(row.FileName);
  return names;
}

class ListCommandsTest : public ::testing::Test {
 protected:
  TempFolder temp;
  AppState state;
  FakeUiPort port;
};

TEST_F(ListCommandsTest, NewListWithoutChangesEmptiesEverythingAndOpensProcessing) {
  FillRows(state, 3);
  state.CurrentListPath = "C:\\lists\\a.xml";
  state.PendingSources = {"C:\\old"};
  port.SetStatusText("处理完成，列表共有3条数据。");

  NewListCommand(state, port);
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(state.entries.RowCount(), 0);
  EXPECT_EQ(port.statusText, "");
  EXPECT_TRUE(state.PendingSources.empty());
  EXPECT_EQ(state.CurrentListPath, "C:\\lists\\a.xml") << "a later save still goes to the list's file";
  EXPECT_EQ(port.openedWindows, (std::vector<WindowId>{WindowId::Processing}));
}

TEST_F(ListCommandsTest, NewListWithChangesAsksAndNoChangesNothing) {
  // Each answer gets its own state and port, because a Yes removes the rows and the unsaved edit
  // that the other case needs.
  for (bool yes : {false, true}) {
    AppState run;
    FakeUiPort asked;
    FillRows(run, 2);
    testing::MakeUnsavedEdit(run);
    asked.SetStatusText("kept");
    asked.answers.push_back(yes);

    NewListCommand(run, asked);
    ASSERT_EQ(asked.messages.size(), 1u);
    EXPECT_EQ(asked.messages[0].text, "新建列表之前请确认已经保存了列表，继续新建吗？");
    EXPECT_EQ(asked.messages[0].caption, "新建");
    EXPECT_EQ(asked.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(asked.messages[0].owner, WindowId::Main);
    // A new list starts a new history: nothing to save, nothing to undo.
    EXPECT_EQ(run.ListModified(), !yes);
    EXPECT_EQ(run.entries.NextUndo().has_value(), !yes);
    EXPECT_EQ(run.entries.RowCount(), yes ? 0 : 2);
    EXPECT_EQ(asked.statusText, yes ? "" : "kept");
    EXPECT_EQ(asked.openedWindows.size(), yes ? 1u : 0u);
  }
}

// Closing drops the path but leaves the status text and the pending sources, the reverse of what
// NewListCommand does with these three.
TEST_F(ListCommandsTest, CloseListWithoutChangesForgetsTheFileAndKeepsTheStatusText) {
  FillRows(state, 2);
  state.CurrentListPath = "C:\\lists\\a.xml";
  state.PendingSources = {"C:\\pending"};
  port.SetStatusText("共有2条记录。");

  CloseListCommand(state, port);
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(state.entries.RowCount(), 0);
  EXPECT_EQ(state.CurrentListPath, "");
  EXPECT_EQ(port.statusText, "共有2条记录。");
  EXPECT_EQ(state.PendingSources, std::vector<std::string>{"C:\\pending"});
}

TEST_F(ListCommandsTest, CloseListWithChangesAnsweredNoClosesWithoutSaving) {
  FillRows(state, 2);
  testing::MakeUnsavedEdit(state);
  state.CurrentListPath = temp.Path("own.xml");

  // No answer is queued, and the fake then answers No: the list closes and own.xml is not created.
  CloseListCommand(state, port);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "文件已被修改，是否保存？\r\n" + temp.Path("own.xml"));
  EXPECT_EQ(port.messages[0].caption, "保存");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(state.entries.RowCount(), 0);
  EXPECT_EQ(state.CurrentListPath, "");
  EXPECT_FALSE(state.ListModified());
  EXPECT_FALSE(PathExists(temp.Path("own.xml")));
}

// Yes only saves. The list stays until a second close, which finds nothing modified and asks
// nothing. The message count is compared with the one after the save, not with 1, because saving
// may show a message too.
TEST_F(ListCommandsTest, CloseListWithChangesAnsweredYesSavesAndKeepsTheListUntilClosedAgain) {
  FillRows(state, 2);
  testing::MakeUnsavedEdit(state);
  state.CurrentListPath = temp.Path("own.xml");
  port.answers.push_back(true);

  CloseListCommand(state, port);
  EXPECT_TRUE(PathExists(temp.Path("own.xml")));
  EXPECT_EQ(state.entries.RowCount(), 2);
  EXPECT_EQ(state.CurrentListPath, temp.Path("own.xml"));
  EXPECT_FALSE(state.ListModified());

  size_t messagesAfterSave = port.messages.size();
  CloseListCommand(state, port);
  EXPECT_EQ(port.messages.size(), messagesAfterSave) << "a saved list closes without a question";
  EXPECT_EQ(state.entries.RowCount(), 0);
}

TEST_F(ListCommandsTest, DeletesScatteredSelectedRowsAndKeepsTheRestInOrder) {
  FillRows(state, 10);
  for (int row : {2, 5, 7}) state.entries.SelectRow(row);

  DeleteSelectedRowsCommand(state, port);
  EXPECT_EQ(FileNames(state), (std::vector<std::string>{"f0", "f1", "f3", "f4", "f6", "f8", "f9"}));
  EXPECT_TRUE(state.ListModified());
  // One pump for each deleted row.
  EXPECT_EQ(port.pumpCount, 3);
}

TEST_F(ListCommandsTest, DeleteWithNothingSelectedChangesNothing) {
  FillRows(state, 3);
  DeleteSelectedRowsCommand(state, port);
  EXPECT_EQ(state.entries.RowCount(), 3);
  EXPECT_FALSE(state.ListModified());
}

TEST_F(ListCommandsTest, DeleteSurvivesRowsVanishingDuringItsPumps) {
  FillRows(state, 10);
  for (int row : {2, 5, 7}) state.entries.SelectRow(row);
  // Another handler removes the first row while the deletion is under way: the indices
  // left would now name the neighbours of the selected rows.
  port.duringPump.push_back([this] { state.entries.DeleteRow(0); });
  // Once f0 is gone, index 5 names f6 and index 2 names f3, yet f5 and f2 are the rows that must
  // go. The deletion therefore cannot rely on the indices it started with.
  DeleteSelectedRowsCommand(state, port);
  EXPECT_EQ(FileNames(state), (std::vector<std::string>{"f1", "f3", "f4", "f6", "f8", "f9"}));

  AppState emptied;
  FakeUiPort clearing;
  FillRows(emptied, 5);
  for (int row : {0, 1, 3}) emptied.entries.SelectRow(row);
  // Here all rows vanish while selected ones are still waiting to be deleted. The loop has to end
  // without them, and the list still counts as modified.
  clearing.duringPump.push_back([&emptied] { emptied.entries.DeleteAllRows(); });
  DeleteSelectedRowsCommand(emptied, clearing);
  EXPECT_EQ(emptied.entries.RowCount(), 0);
  EXPECT_TRUE(emptied.ListModified());
}

TEST_F(ListCommandsTest, DeleteStopsWhenTheProgramCloses) {
  FillRows(state, 5);
  for (int row : {1, 2, 3}) state.entries.SelectRow(row);
  // Row 3 goes while rows 1 and 2 stay: deletion works from the highest index down and stops for
  // closing only after a row is deleted.
  port.closing = true;
  DeleteSelectedRowsCommand(state, port);
  EXPECT_EQ(FileNames(state), (std::vector<std::string>{"f0", "f1", "f2", "f4"}));
}

TEST_F(ListCommandsTest, FindAndReplaceSetTheTabBeforeOpeningTheWindow) {
  OpenReplaceCommand(state, port);
  // Find and Replace open the same window, and the tab in the state tells them apart: 1 for
  // Replace, 0 for Find.
  EXPECT_EQ(state.FindReplaceTab, 1);
  OpenFindCommand(state, port);
  EXPECT_EQ(state.FindReplaceTab, 0);
  OpenCleanupCommand(state, port);
  OpenLibraryHelpCommand(port);
  EXPECT_EQ(port.openedWindows, (std::vector<WindowId>{WindowId::FindReplace, WindowId::FindReplace,
                                                       WindowId::Cleanup, WindowId::LibraryHelp}));
}

// What a key ran, read back from the fake port and the state.
enum class Ran { Nothing, Delete, Find, Replace, NewList, OpenList, SaveList, FindNext, SelectAll };

// Presses one key on a two-row list with row 0 selected and works out from the changes which
// command ran. The starting values keep the effects apart: one row left means Delete, whereas a
// new list leaves none, and tab 5 is a value that neither Find nor Replace sets. As the state has
// no path, saving shows up as a dialog request.
Ran RunKey(int keyCode, int modifiers) {
  AppState state;
  FakeUiPort port;
  port.findWindowOpen = true;
  FillRows(state, 2);
  state.entries.SelectRow(0);
  state.FindReplaceTab = 5;
  bool handled = HandleEntryListKey(state, port, keyCode, modifiers);

  Ran ran = Ran::Nothing;
  if (state.entries.RowCount() == 1) ran = Ran::Delete;
  if (state.FindReplaceTab == 0) ran = Ran::Find;
  if (state.FindReplaceTab == 1) ran = Ran::Replace;
  if (port.openedWindows == std::vector<WindowId>{WindowId::Processing}) ran = Ran::NewList;
  if (!port.openRequests.empty()) ran = Ran::OpenList;
  if (!port.saveRequests.empty()) ran = Ran::SaveList;
  if (port.findNextCount == 1) ran = Ran::FindNext;
  if (state.entries.SelectedRows() == std::vector<int>{0, 1}) ran = Ran::SelectAll;
  // The return value must agree with the effect: true if a command ran, false if none did.
  EXPECT_EQ(handled, ran != Ran::Nothing) << keyCode << "/" << modifiers;
  return ran;
}

// Delete runs with no modifier, with Alt and with all three, while the other keys need their exact
// combination: 83 with Ctrl saves, but 83 with Ctrl and Shift does nothing.
TEST(EntryListKeys, RunTheFirstMatchingRowOfTheTable) {
  constexpr int kCtrl = kModifierCtrl, kShift = kModifierShift, kAlt = kModifierAlt;
  const struct {
    int keyCode;
    int modifiers;
    Ran ran;
  } cases[] = {
      {46, 0, Ran::Delete},
      {46, kCtrl | kShift | kAlt, Ran::Delete},
      {46, kAlt, Ran::Delete},
      {70, kCtrl, Ran::Find},
      {72, kCtrl, Ran::Replace},
      {78, kCtrl, Ran::NewList},
      {79, kCtrl, Ran::OpenList},
      {83, kCtrl, Ran::SaveList},
      {83, kCtrl | kShift, Ran::Nothing},
      {83, kAlt, Ran::Nothing},
      {83, 0, Ran::Nothing},
      {70, kCtrl | kAlt, Ran::Nothing},
      {72, kShift, Ran::Nothing},
      {114, 0, Ran::FindNext},
      {114, kShift, Ran::Nothing},
      {114, kCtrl, Ran::Nothing},
      {65, kCtrl, Ran::SelectAll},
      {65, 0, Ran::Nothing},
      {65, kCtrl | kShift, Ran::Nothing},
      {8, 0, Ran::Nothing},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunKey(c.keyCode, c.modifiers), c.ran) << c.keyCode << "/" << c.modifiers;
  }
}

TEST_F(ListCommandsTest, DropWhileProcessingIsRefused) {
  state.RunningJob = Job::Processing;
  state.PendingSources = {"before"};
  HandleMainWindowDrop(state, port, {"C:\\a.txt"});
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "正在处理中，请稍后再试。");
  EXPECT_EQ(port.messages[0].caption, "操作终止");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(port.messages[0].owner, WindowId::Main);
  EXPECT_FALSE(port.messages[0].question);
  EXPECT_EQ(state.PendingSources, std::vector<std::string>{"before"});
  EXPECT_TRUE(port.openedWindows.empty());
}

// A drop only hands over the paths and opens the window. The existing row stays, so there is no
// question about saving.
TEST_F(ListCommandsTest, DropHandsThePathsToAProcessingWindow) {
  FillRows(state, 1);
  HandleMainWindowDrop(state, port, {"C:\\a.txt", "C:\\b.txt"});
  EXPECT_EQ(state.PendingSources, (std::vector<std::string>{"C:\\a.txt", "C:\\b.txt"}));
  EXPECT_EQ(port.openedWindows, (std::vector<WindowId>{WindowId::Processing}));
  EXPECT_EQ(state.entries.RowCount(), 1);
  EXPECT_TRUE(port.messages.empty());
}

// With nothing unsaved the window may close without a question; No lets it close unsaved; Yes
// tries to save and keeps it open. The steps share one state, which stays modified because neither
// No nor a cancelled dialog saves.
TEST_F(ListCommandsTest, CloseQuestionHasThreeOutcomes) {
  EXPECT_TRUE(MayCloseMainWindow(state, port));
  EXPECT_TRUE(port.messages.empty());

  testing::MakeUnsavedEdit(state);
  port.answers.push_back(false);
  EXPECT_TRUE(MayCloseMainWindow(state, port));
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "文件已被修改，是否保存？\r\n") << "a list without a file shows an empty line";
  EXPECT_EQ(port.messages[0].caption, "保存");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(port.messages[0].owner, WindowId::Main);
  EXPECT_TRUE(port.saveRequests.empty());

  // Yes saves, here through the dialog, which is cancelled: the window stays and asks again.
  port.answers.push_back(true);
  // An empty path stands for a cancelled dialog.
  port.dialogPaths.push_back("");
  EXPECT_FALSE(MayCloseMainWindow(state, port));
  EXPECT_EQ(port.saveRequests.size(), 1u);
  EXPECT_TRUE(state.ListModified());
}

// Even a successful save returns false the first time. The second call finds nothing unsaved and
// returns true, so no second answer is queued.
TEST_F(ListCommandsTest, CloseQuestionAnsweredYesSavesTheListsOwnFileThenLetsGo) {
  FillRows(state, 1);
  testing::MakeUnsavedEdit(state);
  state.CurrentListPath = temp.Path("own.json");
  port.answers.push_back(true);
  EXPECT_FALSE(MayCloseMainWindow(state, port));
  EXPECT_EQ(port.messages[0].text, "文件已被修改，是否保存？\r\n" + temp.Path("own.json"));
  EXPECT_TRUE(PathExists(temp.Path("own.json")));
  EXPECT_TRUE(MayCloseMainWindow(state, port));
}

}  // namespace
}  // namespace tarvelo
