#include "model/entry_list.h"

#include <algorithm>
#include <utility>

namespace tarvelo {
namespace {

const std::string kEmpty;

}  // namespace

int EntryList::AppendRow(int64_t numericValue) {
  FileEntry entry;
  entry.Size = numericValue;
  return AppendEntry(std::move(entry));
}

int EntryList::AppendEntry(FileEntry entry) {
  rows_.push_back(std::move(entry));
  if (observer_) observer_->OnRowCountChanged();
  return RowCount() - 1;
}

const std::string& EntryList::CellText(int row, int column) const {
  if (!IsValid(row)) return kEmpty;
  const FileEntry& entry = rows_[static_cast<size_t>(row)];
  switch (column) {
    case kColumnFileName: return entry.FileName;
    case kColumnMD5: return entry.MD5;
    case kColumnSizeText: return entry.SizeText;
    default: return kEmpty;
  }
}

void EntryList::SetCellText(int row, int column, std::string_view text) {
  if (!IsValid(row)) return;
  FileEntry& entry = rows_[static_cast<size_t>(row)];
  switch (column) {
    case kColumnFileName: entry.FileName.assign(text); break;
    case kColumnMD5: entry.MD5.assign(text); break;
    case kColumnSizeText: entry.SizeText.assign(text); break;
    default: return;  // column 0 is always empty
  }
  if (observer_) observer_->OnRowChanged(row);
}

int64_t EntryList::NumericValue(int row) const {
  return IsValid(row) ? rows_[static_cast<size_t>(row)].Size : 0;
}

void EntryList::DeleteRow(int row) {
  if (!IsValid(row)) return;
  rows_.erase(rows_.begin() + row);
  if (observer_) observer_->OnRowCountChanged();
}

void EntryList::DeleteRows(std::vector<int> rows) {
  std::erase_if(rows, [this](int row) { return !IsValid(row); });
  if (rows.empty()) return;
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  size_t write = static_cast<size_t>(rows.front());
  size_t next = 0;
  for (size_t read = write; read < rows_.size(); ++read) {
    if (next < rows.size() && static_cast<size_t>(rows[next]) == read) {
      ++next;
      continue;
    }
    rows_[write++] = std::move(rows_[read]);
  }
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(write), rows_.end());
  if (observer_) observer_->OnRowCountChanged();
}

void EntryList::DeleteAllRows() {
  rows_.clear();
  rows_.shrink_to_fit();
  if (observer_) observer_->OnRowCountChanged();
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
