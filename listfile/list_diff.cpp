#include "listfile/list_diff.h"

#include <unordered_map>

#include "common/text.h"

namespace tarvelo {
namespace {

// Folded name → the first row of that name.
std::unordered_map<std::string, const FileEntry*> IndexByName(const std::vector<FileEntry>& rows) {
  std::unordered_map<std::string, const FileEntry*> index;
  index.reserve(rows.size());
  for (const FileEntry& row : rows) index.emplace(ToAsciiLower(row.FileName), &row);
  return index;
}

}  // namespace

ListDiff DiffLists(const std::vector<FileEntry>& oldRows, const std::vector<FileEntry>& newRows) {
  ListDiff diff;
  std::unordered_map<std::string, const FileEntry*> oldByName = IndexByName(oldRows);
  std::unordered_map<std::string, const FileEntry*> newByName = IndexByName(newRows);

  for (const FileEntry& row : newRows) {
    std::string key = ToAsciiLower(row.FileName);
    if (newByName.at(key) != &row) continue;  // a later row of a name already seen
    auto old = oldByName.find(key);
    if (old == oldByName.end()) {
      diff.added.push_back(row);
      diff.downloadBytes += row.Size;
    } else if (!EqualsIgnoringAsciiCase(old->second->MD5, row.MD5) || old->second->Size != row.Size) {
      diff.changed.push_back(ChangedFile{row.FileName, old->second->MD5, row.MD5, old->second->Size, row.Size});
      diff.downloadBytes += row.Size;
    } else {
      ++diff.unchanged;
    }
  }
  for (const FileEntry& row : oldRows) {
    std::string key = ToAsciiLower(row.FileName);
    if (oldByName.at(key) != &row) continue;
    if (newByName.count(key) == 0) diff.removed.push_back(row);
  }
  return diff;
}

}  // namespace tarvelo
