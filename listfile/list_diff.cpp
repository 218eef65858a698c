#include "listfile/list_diff.h"

#include <algorithm>
#include <bit>
#include <string_view>

#include "common/text.h"

namespace tarvelo {
namespace {

// FNV-1a over the bytes with A-Z folded: names that fold alike hash alike, and no folded
// copy of a name is made.
uint64_t FoldedHash(std::string_view text) {
  uint64_t hash = 0xCBF29CE484222325ULL;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(ToAsciiLower(c));
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

// The first row of each name (A-Z folded) of a list, in one open-addressed table of row
// numbers: a million names cost a few megabytes and no allocation of their own.
class NameIndex {
 public:
  explicit NameIndex(const std::vector<FileEntry>& rows)
      : rows_(rows), hashes_(rows.size()), first_(rows.size(), false) {
    slots_.assign(std::bit_ceil(std::max<size_t>(2 * rows.size(), 16)), kEmpty);
    for (size_t row = 0; row < rows.size(); ++row) {
      hashes_[row] = FoldedHash(rows[row].FileName);
      uint32_t& slot = slots_[SlotOf(rows[row].FileName, hashes_[row])];
      if (slot != kEmpty) continue;  // a later row of a name already seen
      slot = static_cast<uint32_t>(row);
      first_[row] = true;
    }
  }

  bool IsFirst(size_t row) const { return first_[row]; }
  uint64_t HashOf(size_t row) const { return hashes_[row]; }
  // The first row of the name, or none.
  const FileEntry* Find(std::string_view name, uint64_t hash) const {
    const uint32_t slot = slots_[SlotOf(name, hash)];
    return slot == kEmpty ? nullptr : &rows_[slot];
  }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;

  // Where the name's row is, or the empty slot where it would go.
  size_t SlotOf(std::string_view name, uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const uint32_t slot = slots_[at];
      if (slot == kEmpty || (hashes_[slot] == hash && EqualsIgnoringAsciiCase(rows_[slot].FileName, name))) {
        return at;
      }
    }
  }

  const std::vector<FileEntry>& rows_;
  std::vector<uint64_t> hashes_;
  std::vector<bool> first_;
  std::vector<uint32_t> slots_;
};

// Digest (hex digits in either case) and size, as a move pairs rows.
int CompareContent(const FileEntry& a, const FileEntry& b) {
  const size_t common = std::min(a.MD5.size(), b.MD5.size());
  for (size_t i = 0; i < common; ++i) {
    const char x = ToAsciiLower(a.MD5[i]);
    const char y = ToAsciiLower(b.MD5[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.MD5.size() != b.MD5.size()) return a.MD5.size() < b.MD5.size() ? -1 : 1;
  if (a.Size != b.Size) return a.Size < b.Size ? -1 : 1;
  return 0;
}

// Moves the pairs out of added and removed. A row without a digest (a file the scan
// could not read) says nothing about its content, so it is never half of a pair. The
// added rows are sorted by content, then by their place: each removed row takes the
// first of its content that is still free.
void PairMovedFiles(ListDiff& diff) {
  const std::vector<FileEntry>& added = diff.added;
  std::vector<uint32_t> byContent;
  for (size_t i = 0; i < added.size(); ++i) {
    if (!added[i].MD5.empty()) byContent.push_back(static_cast<uint32_t>(i));
  }
  std::sort(byContent.begin(), byContent.end(), [&added](uint32_t a, uint32_t b) {
    const int order = CompareContent(added[a], added[b]);
    return order != 0 ? order < 0 : a < b;
  });
  std::vector<uint32_t> taken(byContent.size(), 0);  // at each content's first place: how many are paired
  std::vector<bool> addedPaired(added.size(), false);
  std::vector<FileEntry> stillRemoved;
  for (FileEntry& row : diff.removed) {
    const auto first = row.MD5.empty() ? byContent.end()
                                       : std::lower_bound(byContent.begin(), byContent.end(), row,
                                                          [&added](uint32_t a, const FileEntry& wanted) {
                                                            return CompareContent(added[a], wanted) < 0;
                                                          });
    const size_t group = static_cast<size_t>(first - byContent.begin());
    const size_t next = group + (first == byContent.end() ? 0 : taken[group]);
    if (next >= byContent.size() || CompareContent(added[byContent[next]], row) != 0) {
      stillRemoved.push_back(std::move(row));
      continue;
    }
    ++taken[group];
    const FileEntry& target = added[byContent[next]];
    addedPaired[byContent[next]] = true;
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
  const NameIndex oldByName(oldRows);
  const NameIndex newByName(newRows);

  for (size_t i = 0; i < newRows.size(); ++i) {
    if (!newByName.IsFirst(i)) continue;
    const FileEntry& row = newRows[i];
    const FileEntry* old = oldByName.Find(row.FileName, newByName.HashOf(i));
    if (old == nullptr) {
      diff.added.push_back(row);
    } else if (!EqualsIgnoringAsciiCase(old->MD5, row.MD5) || old->Size != row.Size) {
      diff.changed.push_back(ChangedFile{row.FileName, old->MD5, row.MD5, old->Size, row.Size});
    } else {
      ++diff.unchanged;
    }
  }
  for (size_t i = 0; i < oldRows.size(); ++i) {
    if (oldByName.IsFirst(i) && newByName.Find(oldRows[i].FileName, oldByName.HashOf(i)) == nullptr) {
      diff.removed.push_back(oldRows[i]);
    }
  }
  PairMovedFiles(diff);
  for (const ChangedFile& file : diff.changed) AddSize(diff.downloadBytes, file.newSize);
  for (const FileEntry& row : diff.added) AddSize(diff.downloadBytes, row.Size);
  return diff;
}

}  // namespace tarvelo
