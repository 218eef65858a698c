#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "listfile/xml_list.h"
#include "model/entry_list.h"

namespace tarvelo {
namespace {

// The list as a save writes it, plus the selection, which a save leaves out but an
// undo must give back too.
std::string Saved(const EntryList& list) {
  std::string bytes = FormatXmlList(list).value_or("<unwritable>");
  for (int row : list.SelectedRows()) bytes += " selected:" + std::to_string(row);
  return bytes;
}

FileEntry Row(std::string name, std::string md5, int64_t size) {
  return FileEntry{std::move(name), std::move(md5), size, std::to_string(size) + " B"};
}

// Twelve rows of mixed extensions and sizes, two of them selected.
void Fill(EntryList& list) {
  const char* names[] = {"app.exe",     "app.log",      "data\\a.pak", "data\\b.tmp", "lib\\x.dll", "lib\\y.bak",
                         "readme.txt", "setup.ini",    "data\\c.pak", "old.tmp",     "z.dll",      "long\\name\\deep.dat"};
  for (int i = 0; i < 12; ++i) list.AppendEntry(Row(names[i], std::string(32, static_cast<char>('A' + i)), i * 1000));
  list.SelectRow(3);
  list.SelectRow(7);
}

// The edits the tool makes, each the way its command makes it.
void DeleteSelected(EntryList& list) {
  std::vector<int> rows = list.SelectedRows();
  while (!rows.empty()) {
    list.DeleteRow(rows.back());
    rows.pop_back();
  }
}

void ReplaceOne(EntryList& list) { list.SetCellText(4, kColumnFileName, "lib\\renamed.dll"); }

// Every name, in batches of five rows as a long run does between pumps.
void ReplaceAll(EntryList& list) {
  for (int row = 0; row < list.RowCount(); ++row) {
    std::string name = list.CellText(row, kColumnFileName);
    if (name.find('a') != std::string::npos) name.replace(name.find('a'), 1, "AAAA");
    list.SetCellText(row, kColumnFileName, name);
  }
}

// Last to first, deleting in batches of three rows.
void Cleanup(EntryList& list) {
  std::vector<int> marked;
  for (int row = list.RowCount() - 1; row >= 0; --row) {
    const std::string& name = list.CellText(row, kColumnFileName);
    if (name.ends_with(".tmp") || name.ends_with(".log") || name.ends_with(".bak")) marked.push_back(row);
    if (row % 3 == 0) {
      list.DeleteRows(marked);
      marked.clear();
    }
  }
}

// Empties the list first, as the run does when the user agrees.
void ProcessAfresh(EntryList& list) {
  list.DeleteAllRows();
  for (int i = 0; i < 5; ++i) list.AppendEntry(Row("new\\" + std::to_string(i) + ".bin", std::string(32, 'F'), i));
}

void ProcessOnTop(EntryList& list) {
  for (int i = 0; i < 3; ++i) list.AppendEntry(Row("more\\" + std::to_string(i), "", 0));
}

void Load(EntryList& list) {
  list.DeleteAllRows();
  for (int i = 0; i < 4; ++i) list.AppendEntry(Row("loaded" + std::to_string(i), std::string(32, '0'), 7));
}

struct Operation {
  const char* name;
  EditKind kind;
  std::function<void(EntryList&)> run;
};

const Operation kOperations[] = {
    {"delete selected", EditKind::Delete, DeleteSelected},
    {"replace one", EditKind::Replace, ReplaceOne},
    {"replace all", EditKind::Replace, ReplaceAll},
    {"cleanup", EditKind::Cleanup, Cleanup},
    {"processing afresh", EditKind::Processing, ProcessAfresh},
    {"processing on top", EditKind::Processing, ProcessOnTop},
    {"load", EditKind::Load, Load},
    {"sort by name", EditKind::Sort, [](EntryList& list) { list.SortBy(kColumnFileName, false); }},
    {"sort by size, descending", EditKind::Sort, [](EntryList& list) { list.SortBy(kColumnSizeText, true); }},
};

void RunStep(EntryList& list, const Operation& operation) {
  EditStep step(list, operation.kind);
  operation.run(list);
}

TEST(EditJournal, EachEditIsUndoneAndRedoneToTheSameBytes) {
  for (const Operation& operation : kOperations) {
    SCOPED_TRACE(operation.name);
    EntryList list;
    Fill(list);
    const std::string before = Saved(list);
    RunStep(list, operation);
    const std::string after = Saved(list);
    ASSERT_NE(after, before);
    ASSERT_EQ(list.NextUndo(), operation.kind);

    std::string note;
    ASSERT_TRUE(list.Undo(note));
    EXPECT_EQ(Saved(list), before);
    EXPECT_EQ(list.NextRedo(), operation.kind);
    EXPECT_FALSE(list.NextUndo());
    ASSERT_TRUE(list.Redo(note));
    EXPECT_EQ(Saved(list), after);
    // A step survives any number of trips.
    ASSERT_TRUE(list.Undo(note));
    ASSERT_TRUE(list.Redo(note));
    ASSERT_TRUE(list.Undo(note));
    EXPECT_EQ(Saved(list), before);
  }
}

TEST(EditJournal, TenMixedStepsGoBackAndForthThroughEveryState) {
  // Selections between steps, as a user makes them, are no steps of their own and stay
  // as they are on undo: only the saved bytes are compared here.
  auto saved = [](const EntryList& list) { return FormatXmlList(list).value_or("<unwritable>"); };
  EntryList list;
  Fill(list);
  std::vector<std::string> states{saved(list)};
  const int order[] = {3, 1, 2, 0, 5, 1, 2, 4, 5, 0};
  for (int index : order) {
    list.SelectRow(static_cast<int>(states.size()) % list.RowCount());
    RunStep(list, kOperations[index]);
    states.push_back(saved(list));
    ASSERT_NE(states.back(), states[states.size() - 2]) << kOperations[index].name << " changed nothing";
  }
  std::string note;
  for (size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_TRUE(list.Undo(note));
    ASSERT_EQ(saved(list), states[i - 1]) << "undo to state " << i - 1;
  }
  EXPECT_FALSE(list.Undo(note));
  for (size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(list.Redo(note));
    ASSERT_EQ(saved(list), states[i]) << "redo to state " << i;
  }
  EXPECT_FALSE(list.Redo(note));
}

TEST(EditJournal, ACellChangedTwiceInOneStepComesBackInBothDirections) {
  EntryList list;
  list.AppendEntry(Row("a", "", 1));
  {
    EditStep step(list, EditKind::Replace);
    list.SetCellText(0, kColumnFileName, "b-longer-than-before");
    list.SetCellText(0, kColumnFileName, "c");
    list.SetCellText(0, kColumnMD5, "0123456789ABCDEF0123456789ABCDEF");
  }
  std::string note;
  list.Undo(note);
  EXPECT_EQ(list.CellText(0, kColumnFileName), "a");
  EXPECT_EQ(list.CellText(0, kColumnMD5), "");
  list.Redo(note);
  EXPECT_EQ(list.CellText(0, kColumnFileName), "c");
  EXPECT_EQ(list.CellText(0, kColumnMD5), "0123456789ABCDEF0123456789ABCDEF");
}

TEST(EditJournal, ModifiedFollowsTheHistoryAroundTheSave) {
  EntryList list;
  Fill(list);
  EXPECT_FALSE(list.Modified());
  RunStep(list, kOperations[1]);
  EXPECT_TRUE(list.Modified());
  list.MarkSaved();
  EXPECT_FALSE(list.Modified());

  std::string note;
  list.Undo(note);  // undo after a save: the rows differ from the file again
  EXPECT_TRUE(list.Modified());
  list.Redo(note);  // and back to what was saved
  EXPECT_FALSE(list.Modified());

  list.Undo(note);
  RunStep(list, kOperations[0]);  // a new step: the saved state can no longer be reached
  EXPECT_FALSE(list.NextRedo());
  EXPECT_TRUE(list.Modified());
  list.Undo(note);
  EXPECT_TRUE(list.Modified());

  list.ClearHistory();
  EXPECT_FALSE(list.Modified());
  EXPECT_FALSE(list.NextUndo());
}

TEST(EditJournal, OnlyChangesInsideAStepAreSteps) {
  EntryList list;
  Fill(list);  // outside any step: rows read or scanned, never undone
  EXPECT_FALSE(list.NextUndo());
  EXPECT_FALSE(list.Modified());

  { EditStep nothing(list, EditKind::Replace); }
  {
    EditStep same(list, EditKind::Replace);
    list.SetCellText(0, kColumnFileName, list.CellText(0, kColumnFileName));
  }
  EXPECT_FALSE(list.NextUndo()) << "a step that changed nothing is no step";

  {
    EditStep outer(list, EditKind::Cleanup);
    list.DeleteRow(0);
    EditStep inner(list, EditKind::Delete);  // joins the cleanup
    list.DeleteRow(0);
    EXPECT_FALSE(list.NextUndo()) << "nothing is undone while a step is recorded";
    std::string note;
    EXPECT_FALSE(list.Undo(note));
    EXPECT_TRUE(list.Modified());
  }
  EXPECT_EQ(list.NextUndo(), EditKind::Cleanup);
  std::string note;
  list.Undo(note);
  EXPECT_EQ(list.RowCount(), 12);
  EXPECT_FALSE(list.NextUndo());
}

// note plays the status bar: each undo and redo shows what it receives.
TEST(EditJournal, TheNoteOfEachSideComesBackWithItsRows) {
  EntryList list;
  Fill(list);
  {
    EditStep step(list, EditKind::Cleanup, "before the cleanup");
    list.DeleteRow(0);
  }
  std::string note = "after the cleanup";
  for (int trip = 0; trip < 2; ++trip) {
    ASSERT_TRUE(list.Undo(note));
    EXPECT_EQ(note, "before the cleanup");
    ASSERT_TRUE(list.Redo(note));
    EXPECT_EQ(note, "after the cleanup");
  }
  // A text shown after an undo (a search, say) is what the undo side shows from then on.
  list.Undo(note);
  note = "found 3";
  list.Redo(note);
  list.Undo(note);
  EXPECT_EQ(note, "found 3");
}

TEST(EditJournal, UndoTellsTheViewThatTheRowsChanged) {
  struct CountingObserver : EntryListObserver {
    void OnRowCountChanged() override { ++changes; }
    void OnRowChanged(int) override {}
    void OnScrollIntoView(int) override {}
    int changes = 0;
  } observer;
  EntryList list;
  Fill(list);
  RunStep(list, kOperations[2]);
  list.SetObserver(&observer);
  std::string note;
  list.Undo(note);
  list.Redo(note);
  EXPECT_EQ(observer.changes, 2);
}

// The order a sort leaves lasts while the rows keep it, and the history brings back the
// order of each state it returns to.
TEST(EditJournal, TheSortedColumnFollowsTheRowsThroughTheHistory) {
  EntryList list;
  Fill(list);
  list.MarkSaved();
  const std::string before = Saved(list);
  RunStep(list, {"sort", EditKind::Sort, [](EntryList& l) { l.SortBy(kColumnMD5, true); }});
  const RowOrder byDigest{kColumnMD5, true};
  EXPECT_EQ(list.SortedBy(), byDigest);
  EXPECT_TRUE(list.Modified());
  EXPECT_EQ(list.CellText(0, kColumnFileName), "long\\name\\deep.dat");
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{4, 8})) << "selections go with their rows";

  const size_t held = list.HistoryBytes();
  RunStep(list, {"again", EditKind::Sort, [](EntryList& l) { l.SortBy(kColumnMD5, true); }});
  EXPECT_EQ(list.HistoryBytes(), held) << "rows in that order already record nothing";

  RunStep(list, kOperations[0]);  // deleting keeps the order
  EXPECT_EQ(list.SortedBy(), byDigest);
  RunStep(list, kOperations[1]);  // a replacement may not
  EXPECT_EQ(list.SortedBy(), RowOrder{});

  std::string note;
  ASSERT_TRUE(list.Undo(note));
  EXPECT_EQ(list.SortedBy(), byDigest);
  ASSERT_TRUE(list.Undo(note));
  EXPECT_EQ(list.SortedBy(), byDigest);
  EXPECT_EQ(list.NextUndo(), EditKind::Sort);
  ASSERT_TRUE(list.Undo(note));
  EXPECT_EQ(list.SortedBy(), RowOrder{});
  EXPECT_EQ(Saved(list), before);
  EXPECT_FALSE(list.Modified()) << "back at the saved order";
  ASSERT_TRUE(list.Redo(note));
  EXPECT_EQ(list.SortedBy(), byDigest);
  EXPECT_TRUE(list.Modified());

  list.AppendEntry(Row("appended", "", 1));
  EXPECT_EQ(list.SortedBy(), RowOrder{});
}

TEST(EditJournal, ASortOfRowsInThatOrderSetsTheOrderAndMarksNothing) {
  EntryList list;
  for (int i = 0; i < 5; ++i) list.AppendEntry(Row("f" + std::to_string(i), "", i));
  list.SortBy(kColumnSizeText, false);  // outside a step, as well as inside one
  {
    EditStep step(list, EditKind::Sort);
    list.SortBy(kColumnFileName, false);
  }
  EXPECT_EQ(list.SortedBy(), (RowOrder{kColumnFileName, false}));
  EXPECT_FALSE(list.NextUndo());
  EXPECT_FALSE(list.Modified());
  list.SortBy(kColumnBlank, false);
  EXPECT_EQ(list.SortedBy(), (RowOrder{kColumnFileName, false})) << "the blank column has no order";
}

// A sort's step holds where each row came from, four bytes a row, not the rows.
TEST(EditJournal, TheHistoryOfAMillionRowSortHoldsOnlyThePermutation) {
  constexpr int kRows = 1'000'000;
  EntryList list;
  list.Reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    list.AppendEntry(Row("folder" + std::to_string(i % 100) + "\\file_" + std::to_string(i) + ".dat",
                         "", (int64_t{i} * 7919) % 100003));
  }
  ASSERT_EQ(list.HistoryBytes(), 0u);
  {
    EditStep step(list, EditKind::Sort);
    list.SortBy(kColumnFileName, true);
  }
  ASSERT_EQ(list.NextUndo(), EditKind::Sort);
  EXPECT_EQ(list.HistoryBytes(), kRows * sizeof(uint32_t));
  const std::string first = list.CellText(0, kColumnFileName);
  std::string note;
  list.Undo(note);
  EXPECT_EQ(list.CellText(0, kColumnFileName), "folder0\\file_0.dat");
  EXPECT_EQ(list.HistoryBytes(), kRows * sizeof(uint32_t));
  list.Redo(note);
  EXPECT_EQ(list.CellText(0, kColumnFileName), first);
}

}  // namespace
}  // namespace tarvelo
