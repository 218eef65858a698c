#include <gtest/gtest.h>

#include "model/entry_list.h"

namespace tarvelo {
namespace {

// A row with empty cells, told apart by its size.
FileEntry Sized(int64_t size) {
  FileEntry entry;
  entry.Size = size;
  return entry;
}

TEST(EntryList, RowsKeepTheirCellsAndValues) {
  EntryList list;
  EXPECT_EQ(list.AppendEntry(Sized(1536)), 0);
  list.SetCellText(0, kColumnFileName, "bin\\app.exe");
  list.SetCellText(0, kColumnMD5, "A1B2");
  list.SetCellText(0, kColumnSizeText, "1.50 KB");
  list.SetCellText(0, kColumnBlank, "ignored");
  EXPECT_EQ(list.AppendEntry(Sized(-1)), 1);
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.CellText(0, kColumnBlank), "");
  EXPECT_EQ(list.CellText(0, kColumnFileName), "bin\\app.exe");
  EXPECT_EQ(list.CellText(0, kColumnMD5), "A1B2");
  EXPECT_EQ(list.CellText(0, kColumnSizeText), "1.50 KB");
  EXPECT_EQ(list.NumericValue(0), 1536);
  EXPECT_EQ(list.NumericValue(1), -1);
  EXPECT_EQ(list.CellText(1, kColumnFileName), "");
}

TEST(EntryList, VanishedRowsReadEmptyAndIgnoreWrites) {
  EntryList list;
  list.AppendEntry(Sized(5));
  for (int row : {-1, 1, 100}) {
    EXPECT_EQ(list.CellText(row, kColumnFileName), "");
    EXPECT_EQ(list.NumericValue(row), 0);
    list.SetCellText(row, kColumnFileName, "x");
    list.SelectRow(row);
    list.DeleteRow(row);
  }
  EXPECT_EQ(list.RowCount(), 1);
  EXPECT_TRUE(list.SelectedRows().empty());
}

TEST(EntryList, SelectionFollowsDeletions) {
  EntryList list;
  for (int i = 0; i < 10; ++i) list.AppendEntry(Sized(i));
  for (int row : {2, 5, 7}) list.SelectRow(row);
  list.DeselectRow(5);
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{2, 7}));
  list.DeleteRow(2);
  EXPECT_EQ(list.SelectedRows(), std::vector<int>{6});
  EXPECT_EQ(list.NumericValue(6), 7);
  list.DeleteAllRows();
  EXPECT_EQ(list.RowCount(), 0);
}

class RecordingObserver : public EntryListObserver {
 public:
  void OnRowCountChanged() override { ++countChanges; }
  void OnRowChanged(int row) override { changedRows.push_back(row); }
  void OnScrollIntoView(int row) override { scrolledTo = row; }
  int countChanges = 0;
  std::vector<int> changedRows;
  int scrolledTo = -1;
};

TEST(EntryList, TellsItsObserverAboutEveryChange) {
  EntryList list;
  RecordingObserver observer;
  list.SetObserver(&observer);
  list.AppendEntry(Sized(1));
  list.AppendEntry(Sized(2));
  list.SetCellText(1, kColumnFileName, "a");
  list.SelectRow(0);
  list.ScrollIntoView(1);
  list.ScrollIntoView(9);
  list.DeleteRow(0);
  EXPECT_EQ(observer.countChanges, 3);
  EXPECT_EQ(observer.changedRows, (std::vector<int>{1, 0}));
  EXPECT_EQ(observer.scrolledTo, 1);
}

}  // namespace
}  // namespace tarvelo
