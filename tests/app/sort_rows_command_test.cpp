/*
 * Fills AppState's entries with rows, sorts them with SortRowsCommand and checks the row order,
 * the recorded RowOrder, the modified flag and the undo texts. Name order is held against
 * CollectSourceFiles, so that a sorted list and a fresh scan agree. SortsDescending picks the
 * direction of a click from the order the last sort recorded, so it has to be asked before the
 * next sort runs.
 */
#include "app/sort_rows_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/edit_commands.h"
#include "common/file_system.h"
#include "common/text.h"
#include "model/job.h"
#include "scan/source_walk.h"
#include "tests/fake_ui_port.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::FakeUiPort;
using testing::TempFolder;

std::vector<std::string> Names(const AppState& state) {
  std::vector<std::string> names;
  for (const FileEntry& entry : state.entries.Rows()) names.push_back(entry.FileName);
  return names;
}

// A list in any order sorted by name comes out as the scan lists the same files: names
// that fold alike (which a Linux folder holds side by side), '_' and punctuation,
// non-ASCII, bytes that are not UTF-8, files beside folders of similar names.
TEST(SortRowsCommand, NamesAscendingAreTheScansOrderAndDescendingItsReverse) {
  TempFolder temp;
  std::vector<std::string> files = {
      "b.txt", "a-c", "a_c", "_x", "[1].txt", "J.txt", "\xC4\xB1.txt", "\xC3\xA9.txt", "\xC3\x97.txt",
      "\xF0\x9F\x98\x80.txt", "\xEF\xBC\x88" "1.txt", "\xE6\x96\x87\xE4\xBB\xB6.dat", "a/z.txt", "a/Sub/y.txt",
      "a-b/w.txt", "Z/u.txt", "_/t.txt", "\xE6\x95\xB0\xE6\x8D\xAE/s.txt", "a/Sub/deeper/r.txt", "a/sub-/q.txt"};
#ifndef _WIN32
  // Only a file system that tells case apart holds these beside the names above.
  for (const char* name : {"B.TXT", "\xC3\x89.txt", "\xFF.bin", "a/sub/x.txt", "A/v.txt"}) files.push_back(name);
#endif
  for (const std::string& name : files) temp.Write("pub/" + name, "");
  const std::string root = GetParentFolder(temp.Path("pub"), kPathSeparator);
  std::vector<std::string> scanned;
  for (const SourceFile& file : CollectSourceFiles({temp.Path("pub")}, root)) scanned.push_back(file.relativeName);
  // Two names that fell together on the file system would give fewer scanned files than were
  // written, and the comparison would quietly cover less.
  ASSERT_EQ(scanned.size(), files.size());

  AppState state;
  FakeUiPort port;
  // Reversed and rotated, so that no row starts in its place.
  std::vector<std::string> shuffled(scanned.rbegin(), scanned.rend());
  std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
  for (const std::string& name : shuffled) state.entries.AppendEntry({name, "", 0, ""});
  SortRowsCommand(state, port, kColumnFileName, false);
  EXPECT_EQ(Names(state), scanned);
  SortRowsCommand(state, port, kColumnFileName, true);
  // An exact reverse needs a definite order even for names that differ only in case, such as
  // "b.txt" and "B.TXT"; they can't be left as ties.
  EXPECT_EQ(Names(state), std::vector<std::string>(scanned.rbegin(), scanned.rend()));
  EXPECT_TRUE(port.messages.empty());
}

TEST(SortRowsCommand, AClickSortsAscendingAndTheNextOnTheSameColumnReverses) {
  AppState state;
  FakeUiPort port;
  // The sizes are 0, 5, 4, 3, 2, 1 for f0 to f5, so ascending size gives f0, f5, f4, f3, f2, f1,
  // which differs from the order by name.
  for (int i = 0; i < 6; ++i) state.entries.AppendEntry({"f" + std::to_string(i), "", (i * 5) % 6, ""});
  const struct {
    int column;
    bool descending;
  } clicks[] = {{kColumnSizeText, false}, {kColumnSizeText, true}, {kColumnSizeText, false},
                {kColumnFileName, false}, {kColumnMD5, false},     {kColumnMD5, true}, {kColumnFileName, false}};
  for (const auto& click : clicks) {
    // A third click on the size column turns back to ascending, and a change of column starts
    // ascending whatever the last direction was. The final name click follows a descending one on
    // another column and still starts ascending.
    ASSERT_EQ(SortsDescending(state, click.column), click.descending) << click.column;
    SortRowsCommand(state, port, click.column, click.descending);
    EXPECT_EQ(state.entries.SortedBy(), (RowOrder{click.column, click.descending}));
  }
}

TEST(SortRowsCommand, IsRefusedWhileAJobRuns) {
  AppState state;
  FakeUiPort port;
  state.entries.AppendEntry({"b", "", 1, ""});
  state.entries.AppendEntry({"a", "", 2, ""});
  // With a job running the command must leave rows and recorded order alone: "b" stays before "a",
  // and SortedBy keeps its default.
  state.RunningJob = Job::Processing;
  SortRowsCommand(state, port, kColumnFileName, false);
  EXPECT_EQ(Names(state), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(state.entries.SortedBy(), RowOrder{});
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, kBusyMessage);
  EXPECT_EQ(port.messages[0].caption, kBusyCaption);
  EXPECT_EQ(port.messages[0].owner, WindowId::Main);
  EXPECT_FALSE(state.ListModified());
}

TEST(SortRowsCommand, ASortedListSortedAgainRecordsNothingAndStaysUnmodified) {
  AppState state;
  FakeUiPort port;
  for (const char* name : {"a", "b", "c"}) state.entries.AppendEntry({name, "", 0, ""});
  SortRowsCommand(state, port, kColumnFileName, false);
  EXPECT_FALSE(state.ListModified());
  // The rows were already in order, so there is no step to undo and the menu text names none. The
  // descending sort below does move rows and is named.
  EXPECT_EQ(UndoMenuText(state), "撤销");
  SortRowsCommand(state, port, kColumnFileName, true);
  EXPECT_EQ(UndoMenuText(state), "撤销排序");
  state.entries.MarkSaved();
  // Repeats the sort that is already in place after the save mark. Had it recorded a step, the
  // list would count as modified and the undo below would bring back c, b, a instead of a, b, c.
  SortRowsCommand(state, port, kColumnFileName, true);
  EXPECT_FALSE(state.ListModified());
  UndoCommand(state, port);
  EXPECT_EQ(Names(state), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(RedoMenuText(state), "重做排序");
  // Undo goes back past the save mark, so the rows differ from what was saved and the list is
  // modified again.
  EXPECT_TRUE(state.ListModified());
}

}  // namespace
}  // namespace tarvelo
