// What changed between two update lists, matched by FileName folding A-Z only; when a
// list names a file twice, its first row counts. A name that left and a name that came
// with the same digest and size are one file moved: a client moves its copy instead of
// downloading it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/entry_list.h"

namespace tarvelo {

struct ChangedFile {
  std::string name;  // as the new list spells it
  std::string oldMD5, newMD5;
  int64_t oldSize = 0, newSize = 0;
};

struct MovedFile {
  std::string oldName, newName;
  std::string MD5;  // as the new list spells it
  int64_t size = 0;
};

struct ListDiff {
  std::vector<FileEntry> added;    // in the new list's order
  std::vector<FileEntry> removed;  // in the old list's order
  // Each removed row, in the old list's order, is paired with the first added row (in the
  // new list's order) of the same digest and size that is still free.
  std::vector<MovedFile> moved;
  std::vector<ChangedFile> changed;  // digest or size differs; in the new list's order
  size_t unchanged = 0;
  // What a client fetches: the new sizes of added and changed files. None when they add
  // up beyond what 64 bits hold, which no real release does but a crafted list can.
  std::optional<int64_t> downloadBytes = 0;
  bool Equal() const { return added.empty() && removed.empty() && moved.empty() && changed.empty(); }
};

// Digests compare as hex numbers, so their letters may be in either case.
ListDiff DiffLists(const std::vector<FileEntry>& oldRows, const std::vector<FileEntry>& newRows);

}  // namespace tarvelo
