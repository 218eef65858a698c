/*
 * Compares two lists through an index of folded names for each, sorts the rows into added,
 * removed, changed and unchanged, then turns added and removed rows of equal content into moves.
 * The download total is summed last, from what is left. The indexes hold pointers into the
 * caller's vectors, and comparing these pointers tells a name's first row from its repeats.
 */
#include "listfile/list_diff.h"

#include <deque>
#include <unordered_map>

#include "common/text.h"

namespace tarvelo {
namespace {

// Folded name → the first row of that name.
std::unordered_map<std::string, const FileEntry*> IndexByName(const std::vector<FileEntry>& rows) {
  std::unordered_map<std::string, const FileEntry*> index;
  index.reserve(rows.size());
  // emplace leaves an existing key alone, which is what keeps the first row of a repeated name.
  for (const FileEntry& row : rows) index.emplace(ToAsciiLower(row.FileName), &row);
  return index;
}

std::string ContentKey(const FileEntry& row) {
  return ToAsciiLower(row.MD5) + '/' + std::to_string(row.Size);
}

// Moves the pairs out of added and removed. A row without a digest (a file the scan
// could not read) says nothing about its content, so it is never half of a pair.
void PairMovedFiles(ListDiff& diff) {
  // Positions in diff.added by content, in ascending order. With X and Y added and A, B and C
  // removed, all of one content, A takes X, B takes Y and C stays removed.
  std::unordered_map<std::string, std::deque<size_t>> addedByContent;
  for (size_t i = 0; i < diff.added.size(); ++i) {
    if (!diff.added[i].MD5.empty()) addedByContent[ContentKey(diff.added[i])].push_back(i);
  }
  std::vector<bool> addedPaired(diff.added.size(), false);
  std::vector<FileEntry> stillRemoved;
  for (FileEntry& row : diff.removed) {
    auto candidates = row.MD5.empty() ? addedByContent.end() : addedByContent.find(ContentKey(row));
    // A key stays in the map after its last candidate is taken, so the queue found can be empty.
    if (candidates == addedByContent.end() || candidates->second.empty()) {
      stillRemoved.push_back(std::move(row));
      continue;
    }
    const FileEntry& target = diff.added[candidates->second.front()];
    addedPaired[candidates->second.front()] = true;
    candidates->second.pop_front();
    diff.moved.push_back(MovedFile{std::move(row.FileName), target.FileName, target.MD5, target.Size});
  }
  diff.removed = std::move(stillRemoved);
  std::vector<FileEntry> stillAdded;
  for (size_t i = 0; i < diff.added.size(); ++i) {
    if (!addedPaired[i]) stillAdded.push_back(std::move(diff.added[i]));
  }
  diff.added = std::move(stillAdded);
}

void AddSize(std::optional<int64_t>& total, int64_t size) {
  // Once a sum overflows, the total becomes none and stays so, because later sizes are no longer
  // added.
  if (total && __builtin_add_overflow(*total, size, &*total)) total.reset();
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
    } else if (!EqualsIgnoringAsciiCase(old->second->MD5, row.MD5) || old->second->Size != row.Size) {
      diff.changed.push_back(ChangedFile{row.FileName, old->second->MD5, row.MD5, old->second->Size, row.Size});
    } else {
      ++diff.unchanged;
    }
  }
  for (const FileEntry& row : oldRows) {
    std::string key = ToAsciiLower(row.FileName);
    if (oldByName.at(key) != &row) continue;
    if (newByName.count(key) == 0) diff.removed.push_back(row);
  }
  // Must come before the sums: a moved file leaves diff.added here and so adds nothing to the
  // download.
  PairMovedFiles(diff);
  for (const ChangedFile& file : diff.changed) AddSize(diff.downloadBytes, file.newSize);
  for (const FileEntry& row : diff.added) AddSize(diff.downloadBytes, row.Size);
  return diff;
}

}  // namespace tarvelo
