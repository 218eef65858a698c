// The update list: the only store of rows. The main window shows it through a
// virtual list view that reads these rows and hears about changes through the observer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/edit_journal.h"
#include "model/file_entry.h"

namespace tarvelo {

// What a view needs to hear to stay in step with the rows.
class EntryListObserver {
 public:
  virtual ~EntryListObserver() = default;
  virtual void OnRowCountChanged() = 0;          // rows appended, deleted, cleared or moved
  virtual void OnRowChanged(int row) = 0;        // a cell text or the selection of one row
  virtual void OnScrollIntoView(int row) = 0;
  // The rows came to differ from those last saved, or no longer do.
  virtual void OnModifiedChanged(bool modified) { (void)modified; }
};

// Handlers run inside long loops, so an index may name a row that has vanished:
// such a row reads as empty and writes to it do nothing.
class EntryList {
 public:
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const std::string& CellText(int row, int column) const;
  void SetCellText(int row, int column, std::string_view text);
  int64_t NumericValue(int row) const;
  void DeleteRow(int row);
  // Deletes several rows in one pass (any order; duplicates and vanished rows are
  // ignored); the others keep their order. One deletion per row would move the rows
  // below it every time.
  void DeleteRows(std::vector<int> rows);
  void DeleteAllRows();

  // Puts the rows in a column's order (model/row_order.h); selections go with their rows.
  // Rows already in that order stay as they are and the history records nothing.
  void SortBy(int column, bool descending);
  // The order a sort left the rows in, for as long as they keep it: deleting rows keeps
  // it, any other change ends it, undo and redo bring back the one of their state.
  RowOrder SortedBy() const { return sortedBy_; }

  std::vector<int> SelectedRows() const;
  bool IsSelected(int row) const;
  void SelectRow(int row);
  void DeselectRow(int row);
  void ScrollIntoView(int row);

  // Appends a complete row at once (readers and scans); returns its index.
  int AppendEntry(FileEntry entry);
  const std::vector<FileEntry>& Rows() const { return rows_; }
  void Reserve(size_t rows) { rows_.reserve(rows); }

  void SetObserver(EntryListObserver* observer) { observer_ = observer; }

  // The history (model/edit_journal.h). Only changes made inside a step are recorded, so
  // rows read or scanned outside the tool's editing cost nothing.
  void BeginEdit(EditKind kind, std::string note = {}) { journal_.Begin(kind, std::move(note), sortedBy_); }
  void EndEdit();
  std::optional<EditKind> NextUndo() const { return journal_.NextUndo(); }
  std::optional<EditKind> NextRedo() const { return journal_.NextRedo(); }
  bool Undo(std::string& note);
  bool Redo(std::string& note);
  bool Modified() const { return journal_.Modified(); }
  void MarkSaved();
  void ClearHistory();
  size_t HistoryBytes() const { return journal_.HeldBytes(); }

 private:
  bool IsValid(int row) const { return row >= 0 && row < RowCount(); }
  // Tells the observer when Modified has flipped since it was last told.
  void TellModified();

  std::vector<FileEntry> rows_;
  EditJournal journal_;
  EntryListObserver* observer_ = nullptr;
  bool toldModified_ = false;
  RowOrder sortedBy_;
};

// One step of the history for the life of the scope.
class EditStep {
 public:
  EditStep(EntryList& list, EditKind kind, std::string note = {}) : list_(list) {
    list_.BeginEdit(kind, std::move(note));
  }
  ~EditStep() { list_.EndEdit(); }
  EditStep(const EditStep&) = delete;
  EditStep& operator=(const EditStep&) = delete;

 private:
  EntryList& list_;
};

}  // namespace tarvelo
