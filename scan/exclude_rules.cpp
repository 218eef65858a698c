/*
 * Decides whether a walked path or a list row is left out, and keeps one atomic flag per pattern
 * and per folder name for those that matched. Both questions try the patterns first, then compare
 * folder keys. Flags are only ever set, so the unused lists can shrink while threads are still
 * asking.
 */
#include "scan/exclude_rules.h"

#include "common/file_system.h"
#include "common/wildcard.h"
#include "common/windows_name.h"
#include "scan/source_walk.h"

namespace tarvelo {
namespace {

std::vector<std::string> Unused(const std::vector<std::string>& given, const std::atomic<bool>* used) {
  std::vector<std::string> unused;
  for (size_t i = 0; i < given.size(); ++i) {
    if (!used[i].load(std::memory_order_relaxed)) unused.push_back(given[i]);
  }
  return unused;
}

}  // namespace

// The flag arrays are sized from the members, since the parameters are already moved from; this
// needs the members' declaration order. make_unique value-initializes them, so every flag starts
// false.
ExcludeRules::ExcludeRules(std::vector<std::string> patterns, std::vector<std::string> folderNames)
    : patterns_(std::move(patterns)),
      folderNames_(std::move(folderNames)),
      patternUsed_(std::make_unique<std::atomic<bool>[]>(patterns_.size())),
      folderNameUsed_(std::make_unique<std::atomic<bool>[]>(folderNames_.size())) {
  for (const std::string& name : folderNames_) folderKeys_.push_back(WindowsNameKey(name));
}

// Every pattern that matches is marked, not only the first, so that none is reported
// as matching nothing while it did.
bool ExcludeRules::MatchPatterns(std::string_view name) {
  bool any = false;
  for (size_t i = 0; i < patterns_.size(); ++i) {
    if (MatchesWildcard(patterns_[i], name)) {
      // Relaxed order is enough, as the flag publishes no other data.
      patternUsed_[i].store(true, std::memory_order_relaxed);
      any = true;
    }
  }
  return any;
}

int ExcludeRules::FindFolderName(std::string_view component) const {
  if (folderKeys_.empty() || component.empty()) return -1;
  const std::string key = WindowsNameKey(component);
  for (size_t i = 0; i < folderKeys_.size(); ++i) {
    if (folderKeys_[i] == key) return static_cast<int>(i);
  }
  return -1;
}

WalkExclusion ExcludeRules::LeavesOutOfWalk(const std::string& fullPath, const std::string& root) {
  if (patterns_.empty() && folderKeys_.empty()) return WalkExclusion::Kept;
  const std::string name = RelativeName(fullPath, root);
  // A pattern match decides at once, so a folder name that fits too is not marked here.
  if (MatchPatterns(name)) return IsDirectory(fullPath) ? WalkExclusion::Folder : WalkExclusion::File;
  const size_t cut = name.rfind('\\');
  const int folder = FindFolderName(std::string_view(name).substr(cut == std::string::npos ? 0 : cut + 1));
  // A plain file that bears a listed folder name is kept, and the name stays unmarked.
  if (folder < 0 || !IsDirectory(fullPath)) return WalkExclusion::Kept;
  folderNameUsed_[folder].store(true, std::memory_order_relaxed);
  return WalkExclusion::Folder;
}

bool ExcludeRules::LeavesOutRow(std::string_view name) {
  bool leftOut = MatchPatterns(name);
  // Each folder the row lies in; '/' separates on a Windows client as '\' does.
  for (size_t start = 0, end; (end = name.find_first_of("\\/", start)) != std::string_view::npos; start = end + 1) {
    // For "a/obj/x.txt" this tests "a" and "obj" but not "x.txt", which no separator follows. The
    // loop goes on after a hit so that each enclosing folder's name is marked.
    if (int folder = FindFolderName(name.substr(start, end - start)); folder >= 0) {
      folderNameUsed_[folder].store(true, std::memory_order_relaxed);
      leftOut = true;
    }
  }
  return leftOut;
}

std::vector<std::string> ExcludeRules::UnusedPatterns() const { return Unused(patterns_, patternUsed_.get()); }

std::vector<std::string> ExcludeRules::UnusedFolderNames() const {
  return Unused(folderNames_, folderNameUsed_.get());
}

}  // namespace tarvelo
