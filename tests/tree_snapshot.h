// What a tree of files holds, to compare before and after a run: each entry's kind, its
// bytes or link target, its permission bits and its modification time. Links are
// recorded, never followed, so a tree that an update must leave alone shows any change.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "tests/test_files.h"

namespace tarvelo::testing {

struct TreeEntry {
  std::string kind;  // "file", "folder", "link" or "other"
  std::string bytes;  // a file's bytes, a link's target
  unsigned mode = 0;
  int64_t modified = 0;  // nanoseconds of the file clock; 0 for a link
  bool operator==(const TreeEntry&) const = default;
};

using Tree = std::map<std::string, TreeEntry>;

inline void PrintTo(const TreeEntry& entry, std::ostream* out) {
  *out << entry.kind << " mode " << std::oct << entry.mode << std::dec << " modified " << entry.modified << " \""
       << entry.bytes << '"';
}

// The tree below root (root itself as "."); a top-level entry named `leaveOut` is left out.
inline Tree SnapshotTree(const std::filesystem::path& root, std::string_view leaveOut = {}) {
  namespace fs = std::filesystem;
  Tree tree;
  const auto record = [&tree](const fs::path& path, const std::string& key) {
    const fs::file_status status = fs::symlink_status(path);
    TreeEntry entry;
    entry.mode = static_cast<unsigned>(status.permissions());
    if (fs::is_symlink(status)) {
      entry.kind = "link";
      entry.bytes = PathToUtf8(fs::read_symlink(path));
    } else {
      entry.kind = fs::is_regular_file(status) ? "file" : fs::is_directory(status) ? "folder" : "other";
      if (entry.kind == "file") entry.bytes = ReadBytes(PathToUtf8(path));
      entry.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           fs::last_write_time(path).time_since_epoch())
                           .count();
    }
    tree[key] = entry;
  };
  record(root, ".");
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path relative = it->path().lexically_relative(root);
    if (!leaveOut.empty() && it.depth() == 0 && PathToUtf8(relative) == leaveOut) {
      it.disable_recursion_pending();
      continue;
    }
    record(it->path(), relative.generic_string());
  }
  return tree;
}

}  // namespace tarvelo::testing
