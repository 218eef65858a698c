/*
 * Turns a row's name into the spelling found on disk by walking it one component at a time.
 * FindName asks Folder for the listing of the path resolved so far, looks the component up by the
 * hash of its folded name, and appends the entry found. Folder fills its map on first use, so
 * later rows in the same folder need no new listing.
 */
#include "scan/row_file_lookup.h"

#include <algorithm>
#include <functional>

#include "common/file_system.h"
#include "common/windows_name.h"

namespace tarvelo {
namespace {

// A client reads '/' in a row as '\'.
bool IsRowSeparator(char c) { return c == '\\' || c == '/'; }

size_t KeyHash(std::string_view key) { return std::hash<std::string_view>()(key); }

std::string FolderPath(const std::string& root, const std::string& relativeName) {
  std::string path = root;
  if (!relativeName.empty()) {
    if (path.empty() || (path.back() != kPathSeparator && path.back() != '/')) path += kPathSeparator;
    for (char c : relativeName) path += c == '\\' ? kPathSeparator : c;
  }
  return path;
}

}  // namespace

// With the names a.h and elf.h, names is "a.helf.h" and ends is {3, 8}, so entry 1 is the 5 bytes
// from 3. The view points into names.
std::string_view RowFileLookup::FolderNames::Name(uint32_t entry) const {
  const uint32_t start = entry == 0 ? 0 : ends[entry - 1];
  return std::string_view(names).substr(start, ends[entry] - start);
}

const RowFileLookup::FolderNames* RowFileLookup::Folder(const std::string& relativeName) {
  // The key is the resolved prefix, as in "include\", so rows that spell a folder differently
  // share one listing. A failed listing stays as nullopt and is not tried again.
  auto [at, added] = folders_.try_emplace(relativeName);
  if (added) {
    std::vector<DirectoryEntry> entries;
    if (ListDirectory(FolderPath(root_, relativeName), entries)) {
      FolderNames& folder = at->second.emplace();
      folder.ends.reserve(entries.size());
      folder.byKeyHash.reserve(entries.size());
      for (const DirectoryEntry& entry : entries) {
        folder.byKeyHash.emplace_back(KeyHash(WindowsNameKey(entry.name)), static_cast<uint32_t>(folder.ends.size()));
        folder.names += entry.name;
        folder.ends.push_back(static_cast<uint32_t>(folder.names.size()));
      }
      std::sort(folder.byKeyHash.begin(), folder.byKeyHash.end());
    }
  }
  return at->second ? &*at->second : nullptr;
}

std::string RowFileLookup::FindName(std::string_view rowName) {
  std::string found;
  size_t start = 0;
  bool searching = true;
  for (;;) {
    size_t end = start;
    while (end < rowName.size() && !IsRowSeparator(rowName[end])) ++end;
    const std::string_view component = rowName.substr(start, end - start);
    const FolderNames* folder = searching ? Folder(found) : nullptr;
    // The entries whose names fold equal to the component; a hash shared by another
    // name is told apart by the key itself.
    std::optional<std::string_view> exact, least;
    if (folder) {
      const std::string key = WindowsNameKey(component);
      const size_t hash = KeyHash(key);
      // Pairs sort by hash, then entry, so (hash, 0) lands on the first entry with that hash.
      auto match = std::lower_bound(folder->byKeyHash.begin(), folder->byKeyHash.end(),
                                    std::pair<size_t, uint32_t>(hash, 0));
      for (; match != folder->byKeyHash.end() && match->first == hash; ++match) {
        const std::string_view name = folder->Name(match->second);
        if (WindowsNameKey(name) != key) continue;
        if (name == component) exact = name;
        if (!least || WindowsNameLess(name, *least)) least = name;
      }
    }
    if (!least) {
      // Nothing below an unmatched component can be looked up, so the rest is copied, with '/'
      // still becoming '\'.
      searching = false;
      found += component;
    } else {
      found += exact ? *exact : *least;
    }
    if (end == rowName.size()) return found;
    found += '\\';
    start = end + 1;
  }
}

}  // namespace tarvelo
