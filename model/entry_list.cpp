#include "model/entry_list.h"

#include <algorithm>
#include <utility>

#include "model/row_order.h"

namespace tarvelo {
namespace {

// CellText returns a reference, so its empty answer must be an object that outlives the call.
const std::string kEmpty;

}  // namespace

int EntryList::AppendEntry(FileEntry entry) {
  rows_.push_back(std::move(entry));
  sortedBy_ = {};
  journal_.RowAppended();
  if (observer_) observer_->OnRowCountChanged();
  TellModified();
  return RowCount() - 1;
}

const std::string& EntryList::CellText(int row, int column) const {
  if (!IsValid(row)) return kEmpty;
  const std::string* cell = CellOf(rows_[static_cast<size_t>(row)], column);
  return cell ? *cell : kEmpty;
}

void EntryList::SetCellText(int row, int column, std::string_view text) {
  if (!IsValid(row)) return;
  std::string* cell = CellOf(rows_[static_cast<size_t>(row)], column);
  if (!cell || *cell == text) return;  // column 0 is always empty
  journal_.CellChanging(row, column, *cell);
  cell->assign(text);
  sortedBy_ = {};
  if (observer_) observer_->OnRowChanged(row);
  TellModified();
}

int64_t EntryList::NumericValue(int row) const {
  return IsValid(row) ? rows_[static_cast<size_t>(row)].Size : 0;
}

void EntryList::DeleteRow(int row) { DeleteRows({row}); }

void EntryList::DeleteRows(std::vector<int> rows) {
  std::erase_if(rows, [this](int row) { return !IsValid(row); });
  if (rows.empty()) return;
  // The journal expects ascending positions, and a row can be removed only once: {4, 1, 4} becomes
  // {1, 4}.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<uint32_t> positions(rows.begin(), rows.end());
  std::vector<FileEntry> taken = TakeRows(rows_, positions);
  journal_.RowsRemoved(std::move(positions), std::move(taken));
  if (observer_) observer_->OnRowCountChanged();
  TellModified();
}

void EntryList::DeleteAllRows() {
  if (journal_.Recording() && !rows_.empty()) {
    std::vector<uint32_t> positions(rows_.size());
    for (size_t i = 0; i < positions.size(); ++i) positions[i] = static_cast<uint32_t>(i);
    journal_.RowsRemoved(std::move(positions), std::exchange(rows_, {}));
  }
  rows_.clear();
  rows_.shrink_to_fit();
  sortedBy_ = {};
  if (observer_) observer_->OnRowCountChanged();
  TellModified();
}

void EntryList::SortBy(int column, bool descending) {
  if (column < kColumnFileName || column > kColumnSizeText) return;
  std::vector<uint32_t> from = SortedOrder(rows_, column, descending);
  sortedBy_ = {column, descending};
  bool moved = false;
  for (size_t i = 0; i < from.size() && !moved; ++i) moved = from[i] != i;
  if (!moved) return;
  PermuteRows(rows_, from);
  journal_.RowsReordered(std::move(from));
  if (observer_) observer_->OnRowCountChanged();
  TellModified();
}

void EntryList::EndEdit() {
  journal_.End(sortedBy_);
  TellModified();
}

bool EntryList::Undo(std::string& note) {
  if (!journal_.Undo(rows_, note, sortedBy_)) return false;
  if (observer_) observer_->OnRowCountChanged();
  TellModified();
  return true;
}

bool EntryList::Redo(std::string& note) {
  if (!journal_.Redo(rows_, note, sortedBy_)) return false;
  if (observer_) observer_->OnRowCountChanged();
  TellModified();
  return true;
}

void EntryList::MarkSaved() {
  journal_.MarkSaved();
  TellModified();
}

void EntryList::ClearHistory() {
  journal_.Clear();
  TellModified();
}

void EntryList::TellModified() {
  const bool modified = Modified();
  if (modified == toldModified_) return;
  // Stored before the observer is called, so a change it makes to the list in turn does not repeat
  // the same notice.
  toldModified_ = modified;
  if (observer_) observer_->OnModifiedChanged(modified);
}

std::vector<int> EntryList::SelectedRows() const {
  std::vector<int> selected;
  for (int row = 0; row < RowCount(); ++row) {
    if (rows_[static_cast<size_t>(row)].selected) selected.push_back(row);
  }
  return selected;
}

bool EntryList::IsSelected(int row) const {
  return IsValid(row) && rows_[static_cast<size_t>(row)].selected;
}

void EntryList::SelectRow(int row) {
  if (!IsValid(row)) return;
  rows_[static_cast<size_t>(row)].selected = true;
  if (observer_) observer_->OnRowChanged(row);
}

void EntryList::DeselectRow(int row) {
  if (!IsValid(row)) return;
  rows_[static_cast<size_t>(row)].selected = false;
  if (observer_) observer_->OnRowChanged(row);
}

void EntryList::ScrollIntoView(int row) {
  if (IsValid(row) && observer_) observer_->OnScrollIntoView(row);
}

}  // namespace tarvelo
