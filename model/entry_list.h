// The update list: the only store of rows. The main window shows it through a
// virtual list view that reads these rows and hears about changes through the observer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

struct FileEntry {
  std::string FileName;  // column 1, relative path with '\' separators
  std::string MD5;       // column 2, feature digest or empty
  int64_t Size = 0;      // numeric value of the row, bytes
  std::string SizeText;  // column 3
  bool selected = false;
};

enum EntryColumn { kColumnBlank = 0, kColumnFileName = 1, kColumnMD5 = 2, kColumnSizeText = 3, kColumnCount = 4 };

// What a view needs to hear to stay in step with the rows.
class EntryListObserver {
 public:
  virtual ~EntryListObserver() = default;
  virtual void OnRowCountChanged() = 0;          // rows appended, deleted or cleared
  virtual void OnRowChanged(int row) = 0;        // a cell text or the selection of one row
  virtual void OnScrollIntoView(int row) = 0;
};

// Handlers run inside long loops, so an index may name a row that has vanished:
// such a row reads as empty and writes to it do nothing.
class EntryList {
 public:
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Appends a row with empty cells; returns its index (always the last).
  int AppendRow(int64_t numericValue);
  const std::string& CellText(int row, int column) const;
  void SetCellText(int row, int column, std::string_view text);
  int64_t NumericValue(int row) const;
  void DeleteRow(int row);
  // Deletes several rows in one pass (any order; duplicates and vanished rows are
  // ignored); the others keep their order. One deletion per row would move the rows
  // below it every time.
  void DeleteRows(std::vector<int> rows);
  void DeleteAllRows();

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

 private:
  bool IsValid(int row) const { return row >= 0 && row < RowCount(); }

  std::vector<FileEntry> rows_;
  EntryListObserver* observer_ = nullptr;
};

}  // namespace tarvelo
