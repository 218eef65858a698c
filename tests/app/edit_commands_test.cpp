/*
 * Checks that commands which change the rows can be undone and redone, and that the menu texts,
 * the status text and the modified mark follow. The first test runs a table of commands, each
 * against a new state, and compares the file names before the command, after it, after the undo
 * and after the redo. The remaining tests cover what moves or clears the history: saving,
 * starting, opening or closing a list, and a load that fails.
 */
#include "app/edit_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/list_commands.h"
#include "app/open_list_command.h"
#include "app/save_list_command.h"
#include "app/sort_rows_command.h"
#include "app/processing/processing_run.h"
#include "tests/fake_ui_port.h"
#include "tests/test_files.h"
#include "tools/cleanup.h"
#include "tools/find_replace.h"

namespace tarvelo {
namespace {

using testing::FakeUiPort;
using testing::FakeWindowReport;
using testing::TempFolder;

// Keeps the row order, so a sort shows up as a change too. Changes to other columns go unnoticed.
std::vector<std::string> Names(const AppState& state) {
  std::vector<std::string> names;
  for (const FileEntry& entry : state.entries.Rows()) names.push_back(entry.FileName);
  return names;
}

// Gives the commands something to act on: sizes rise with the row number, so a descending sort
// must reorder them, and extensions repeat every four rows. Of 12 rows, 1, 5 and 9 end in .log and
// 3, 7 and 11 in .tmp, both in the cleanup's default list.
void AddRows(AppState& state, int count) {
  const char* extensions[] = {"exe", "log", "dll", "tmp"};
  for (int i = 0; i < count; ++i) {
    state.entries.AppendEntry({"dir\\file" + std::to_string(i) + "." + extensions[i % 4], "", i, ""});
  }
}

// undoText is the full menu text expected once run has finished; the redo text is derived from it.
// run gets the test's own state, port and folder, so the cases share nothing.
struct Command {
  const char* name;
  std::string undoText;
  std::function<void(AppState&, FakeUiPort&, TempFolder&)> run;
};

std::vector<Command> ListChangingCommands() {
  return {
      {"delete selected", "撤销删除",
       [](AppState& state, FakeUiPort& port, TempFolder&) {
         state.entries.SelectRow(1);
         state.entries.SelectRow(5);
         DeleteSelectedRowsCommand(state, port);
       }},
      {"replace all", "撤销替换",
       [](AppState& state, FakeUiPort& port, TempFolder&) {
         // Each name AddRows makes contains "file", so the replacement reaches all the rows.
         FindReplaceSettings settings;
         settings.replaceTab.searchText = "file";
         settings.replacementText = "renamed";
         FakeWindowReport report(port);
         ReplaceMatches(state, port, settings, /*allRows=*/true, report);
       }},
      {"cleanup", "撤销清理",
       [](AppState& state, FakeUiPort& port, TempFolder&) {
         CleanupSettings settings;  // log;tmp;bak;ini
         FakeWindowReport report(port);
         RunCleanup(state, port, settings, report);
       }},
      {"processing", "撤销处理",
       [](AppState& state, FakeUiPort& port, TempFolder& temp) {
         // The run both empties the list and adds the scanned file, yet a single undo must bring
         // back the 12 old rows.
         temp.Write("pub/new.bin", "abc");
         port.answers.push_back(true);  // empty the list first
         ProcessSources(state, port, {temp.Path("pub")}, temp.Path(""), 1);
       }},
      {"sort", "撤销排序",
       [](AppState& state, FakeUiPort& port, TempFolder&) {
         state.entries.SelectRow(2);
         SortRowsCommand(state, port, kColumnSizeText, /*descending=*/true);
       }},
  };
}

// Each command the tool changes rows with, taken back and done again through the
// commands, as the 编辑 menu and Ctrl+Z and Ctrl+Y run them.
TEST(EditCommandsTest, EveryListChangingCommandIsUndoneAndRedoneWithItsStatusText) {
  for (const Command& command : ListChangingCommands()) {
    SCOPED_TRACE(command.name);
    TempFolder temp;
    AppState state;
    FakeUiPort port;
    AddRows(state, 12);
    // Makes the starting rows the saved ones; without it the undo could not be expected to clear
    // the modified mark.
    state.entries.MarkSaved();
    port.SetStatusText("共有12条记录。");
    const std::vector<std::string> before = Names(state);
    EXPECT_EQ(UndoMenuText(state), "撤销");

    command.run(state, port, temp);
    const std::vector<std::string> after = Names(state);
    // A command that changed nothing would make the undo checks below pass without proving
    // anything.
    ASSERT_NE(after, before);
    EXPECT_TRUE(state.ListModified());
    EXPECT_EQ(UndoMenuText(state), command.undoText);
    EXPECT_EQ(RedoMenuText(state), "重做");

    // Stands in for a text set after the command. The undo puts back the text from before the
    // command and keeps this one, which the redo then shows again.
    port.SetStatusText("shown since");
    UndoCommand(state, port);
    EXPECT_EQ(Names(state), before);
    EXPECT_EQ(port.statusText, "共有12条记录。");
    EXPECT_FALSE(state.ListModified()) << "back at the saved rows";
    EXPECT_EQ(UndoMenuText(state), "撤销");
    // Cuts the leading 撤销 off by its length in bytes and keeps the command's name: 撤销删除 leaves 删除,
    // so 重做删除 is expected.
    EXPECT_EQ(RedoMenuText(state), "重做" + command.undoText.substr(std::string("撤销").size()));

    // Each side shows the text it showed last.
    port.SetStatusText("shown after the undo");
    RedoCommand(state, port);
    EXPECT_EQ(Names(state), after);
    EXPECT_EQ(port.statusText, "shown since");
    EXPECT_TRUE(state.ListModified());
    UndoCommand(state, port);
    EXPECT_EQ(port.statusText, "shown after the undo");
  }
}

TEST(EditCommandsTest, AfterASaveUndoMarksTheListModifiedAgain) {
  TempFolder temp;
  AppState state;
  FakeUiPort port;
  AddRows(state, 4);
  state.entries.SelectRow(0);
  DeleteSelectedRowsCommand(state, port);
  state.CurrentListPath = temp.Path("list.xml");
  SaveListCommand(state, port);
  // The save keeps the history and moves the saved point to the three rows left. The undo to four
  // rows therefore counts as a change, and the redo returns to what is on disk.
  ASSERT_FALSE(state.ListModified());

  UndoCommand(state, port);
  EXPECT_EQ(state.entries.RowCount(), 4);
  EXPECT_TRUE(state.ListModified());
  RedoCommand(state, port);
  EXPECT_FALSE(state.ListModified());
}

// 新建列表, 打开列表 and 关闭列表 ask as before, then start a new history.
TEST(EditCommandsTest, NewOpenAndCloseLeaveNothingToUndo) {
  TempFolder temp;
  const std::string list = temp.Write("list.xml",
                                      "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<UpdateList>\r\n"
                                      "\t<Param FileName=\"a.txt\" MD5=\"\" Size=\"1\"/>\r\n</UpdateList>");
  const std::vector<std::function<void(AppState&, FakeUiPort&)>> commands = {
      [](AppState& state, FakeUiPort& port) { NewListCommand(state, port); },
      [&list](AppState& state, FakeUiPort& port) {
        port.dialogPaths.push_back(list);
        OpenListCommand(state, port);
      },
      [](AppState& state, FakeUiPort& port) { CloseListCommand(state, port); },
  };
  for (size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(i);
    AppState state;
    FakeUiPort port;
    AddRows(state, 3);
    state.entries.SelectRow(0);
    // Gives each command an unsaved change to ask about and an undo step to discard.
    DeleteSelectedRowsCommand(state, port);
    port.answers = {i != 2};  // 继续 for new and open, 不保存 for close
    commands[i](state, port);
    EXPECT_FALSE(state.entries.NextUndo());
    EXPECT_FALSE(state.ListModified());
    // With no history left, the undo must do nothing: the opened list keeps its one row, and the
    // new and closed lists stay empty.
    UndoCommand(state, port);
    EXPECT_EQ(state.entries.RowCount(), i == 1 ? 1 : 0);
  }
}

TEST(EditCommandsTest, AListThatCannotBeOpenedLeavesItsEmptyingToUndo) {
  TempFolder temp;
  AppState state;
  FakeUiPort port;
  AddRows(state, 3);
  state.entries.MarkSaved();
  // The rows are removed although the file cannot be parsed. Unlike a successful open, this keeps
  // the history, with the emptying as a step of its own, so the user can get the three rows back.
  LoadListFile(state, port, temp.Write("broken.xml", "<UpdateList><Param"));
  ASSERT_EQ(state.entries.RowCount(), 0);
  EXPECT_EQ(UndoMenuText(state), "撤销加载");
  UndoCommand(state, port);
  EXPECT_EQ(state.entries.RowCount(), 3);
}

}  // namespace
}  // namespace tarvelo
