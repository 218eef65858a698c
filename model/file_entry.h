// One row of the update list.
#pragma once

#include <cstdint>
#include <string>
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

// The text of a column; none for the blank column or an unknown one.
const std::string* CellOf(const FileEntry& entry, int column);
inline std::string* CellOf(FileEntry& entry, int column) {
  return const_cast<std::string*>(CellOf(static_cast<const FileEntry&>(entry), column));
}

// Moves the rows at positions (ascending, each one valid) out of rows, in order; the
// others keep their order.
std::vector<FileEntry> TakeRows(std::vector<FileEntry>& rows, const std::vector<uint32_t>& positions);
// Puts rows taken by TakeRows back where they were.
void PutRowsBack(std::vector<FileEntry>& rows, const std::vector<uint32_t>& positions, std::vector<FileEntry> taken);

}  // namespace tarvelo
