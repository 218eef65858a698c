// What --exclude patterns and --exclude-dir folder names leave out of a walk or a list,
// and which of them left anything out, so that a pattern that never matched (a typo, a
// folder at another depth than thought) can be named instead of passing in silence.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

enum class WalkExclusion { Kept, File, Folder };

// Patterns are matched as MatchesWildcard does against names relative to the root. A
// folder name leaves out every folder of that name at any depth, compared as a Windows
// client compares names (WindowsNameKey), since the list is for Windows clients. Safe to
// ask from several threads at once, as a walk does.
class ExcludeRules {
 public:
  ExcludeRules(std::vector<std::string> patterns, std::vector<std::string> folderNames);

  // For a path a walk meets under root: kept, or left out as a file or as a folder (which
  // is then not entered). Only a path that is left out, or whose last name is one of the
  // folder names, is asked of the file system.
  WalkExclusion LeavesOutOfWalk(const std::string& fullPath, const std::string& root);

  // A row of a list ('\'-separated name): a pattern matches it, or it lies in a folder of
  // one of the names.
  bool LeavesOutRow(std::string_view name);

  // The patterns and folder names that left nothing out so far, in the order given.
  std::vector<std::string> UnusedPatterns() const;
  std::vector<std::string> UnusedFolderNames() const;

 private:
  bool MatchPatterns(std::string_view name);
  // The index of the folder name that component is, or -1.
  int FindFolderName(std::string_view component) const;

  std::vector<std::string> patterns_;
  std::vector<std::string> folderNames_;
  std::vector<std::string> folderKeys_;
  std::unique_ptr<std::atomic<bool>[]> patternUsed_;
  std::unique_ptr<std::atomic<bool>[]> folderNameUsed_;
};

}  // namespace tarvelo
