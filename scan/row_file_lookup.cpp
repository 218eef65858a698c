/*
 * Maps a row name to the spelling found on disk, walking it one component at a time. The spelling
 * found so far is both the result being built and the key of the next folder's cached listing, so
 * rows in the same folder share one listing.
 */
#include "scan/row_file_lookup.h"

#include <algorithm>

#include "common/file_system.h"
#include "common/windows_name.h"

namespace tarvelo {
namespace {

// A client reads '/' in a row as '\'.
bool IsRowSeparator(char c) { return c == '\\' || c == '/'; }

std::string FolderPath(const std::string& root, const std::string& relativeName) {
  std::string path = root;
  if (!relativeName.empty()) {
    if (path.empty() || (path.back() != kPathSeparator && path.back() != '/')) path += kPathSeparator;
    for (char c : relativeName) path += c == '\\' ? kPathSeparator : c;
  }
  return path;
}

}  // namespace

const RowFileLookup::NamesByKey* RowFileLookup::Folder(const std::string& relativeName) {
  // A failed listing stays behind as an empty optional, so it is not tried again.
  auto [at, added] = folders_.try_emplace(relativeName);
  if (added) {
    std::vector<DirectoryEntry> entries;
    if (ListDirectory(FolderPath(root_, relativeName), entries)) {
      NamesByKey& names = at->second.emplace();
      for (DirectoryEntry& entry : entries) names[WindowsNameKey(entry.name)].push_back(std::move(entry.name));
    }
  }
  // The pointer stays valid as folders_ grows, because an unordered_map does not move its
  // elements.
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
    // For `include/ELF.H` the folders asked for are the root itself and then `include\`, the
    // spelling found plus its separator.
    const NamesByKey* folder = searching ? Folder(found) : nullptr;
    const std::vector<std::string>* candidates = nullptr;
    if (folder) {
      auto match = folder->find(WindowsNameKey(component));
      if (match != folder->end()) candidates = &match->second;
    }
    if (!candidates) {
      searching = false;
      found += component;
    } else if (std::find(candidates->begin(), candidates->end(), component) != candidates->end()) {
      found += component;
    } else {
      found += *std::min_element(candidates->begin(), candidates->end(),
                                 [](const std::string& a, const std::string& b) { return WindowsNameLess(a, b); });
    }
    // After a trailing separator one empty component is still handled, so `a/` comes back as `a\`.
    if (end == rowName.size()) return found;
    found += '\\';
    start = end + 1;
  }
}

}  // namespace tarvelo
