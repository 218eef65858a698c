#include "model/file_entry.h"

#include <utility>

namespace tarvelo {

const std::string* CellOf(const FileEntry& entry, int column) {
  switch (column) {
    case kColumnFileName: return &entry.FileName;
    case kColumnMD5: return &entry.MD5;
    case kColumnSizeText: return &entry.SizeText;
    default: return nullptr;
  }
}

std::vector<FileEntry> TakeRows(std::vector<FileEntry>& rows, const std::vector<uint32_t>& positions) {
  std::vector<FileEntry> taken;
  if (positions.empty()) return taken;
  taken.reserve(positions.size());
  // One pass from the first position: removing rows one by one would move the rows
  // below them every time.
  size_t write = positions.front();
  size_t next = 0;
  for (size_t read = write; read < rows.size(); ++read) {
    if (next < positions.size() && positions[next] == read) {
      taken.push_back(std::move(rows[read]));
      ++next;
    } else {
      rows[write++] = std::move(rows[read]);
    }
  }
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(write), rows.end());
  return taken;
}

void PutRowsBack(std::vector<FileEntry>& rows, const std::vector<uint32_t>& positions, std::vector<FileEntry> taken) {
  if (taken.empty()) return;
  size_t kept = rows.size();
  rows.resize(rows.size() + taken.size());
  // From the back, so each row moves once and the rows above the first position not at all.
  size_t next = taken.size();
  for (size_t write = rows.size(); next > 0;) {
    --write;
    if (positions[next - 1] == write) {
      rows[write] = std::move(taken[--next]);
    } else {
      rows[write] = std::move(rows[--kept]);
    }
  }
}

}  // namespace tarvelo
