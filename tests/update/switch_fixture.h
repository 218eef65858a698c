// An install folder that holds a small old release, with the new release's files staged
// and the steps of the switch between them: the fixture of the switch and recovery tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "digest/feature_digest.h"
#include "tests/test_files.h"
#include "update/journal.h"
#include "update/state_folder.h"

namespace tarvelo::testing {

// Names '/'-separated, to bytes.
using Files = std::map<std::string, std::string>;

inline const Files kOldRelease = {{"a.txt", "alpha"}, {"old.txt", "old"}, {"sub/b.txt", "bravo"}};
inline const Files kNewRelease = {{"a.txt", "alpha2"}, {"new/c.txt", "charlie"}, {"sub/b.txt", "bravo"}};

// The regular files under a folder, its state folder left out.
inline Files FilesUnder(const std::string& folder) {
  Files files;
  const std::filesystem::path root = PathFromUtf8(folder);
  for (auto entry = std::filesystem::recursive_directory_iterator(root);
       entry != std::filesystem::recursive_directory_iterator(); ++entry) {
    if (entry->path().filename() == kStateFolderName) {
      entry.disable_recursion_pending();
    } else if (entry->is_regular_file()) {
      const std::u8string name = entry->path().lexically_relative(root).generic_u8string();
      files[std::string(name.begin(), name.end())] = ReadBytes(PathToUtf8(entry->path()));
    }
  }
  return files;
}

struct Install {
  Install() {
    for (const auto& [name, bytes] : kOldRelease) temp.Write("inst/" + name, bytes);
    std::filesystem::create_directories(PathFromUtf8(state.Staging()));
  }

  // Stages bytes under the next number, for a step that puts them at target.
  void Replace(const std::string& target, const std::string& bytes) {
    const std::string staged = std::to_string(files);
    WriteBytes(Staged(staged), bytes);
    steps.push_back({StepKind::Replace, NativePath(target), staged, NextBackup(), FeatureDigestOfBytes(bytes),
                     static_cast<int64_t>(bytes.size())});
    ++files;
  }
  void Remove(const std::string& target) {
    steps.push_back({StepKind::Remove, NativePath(target), "", NextBackup(), "", 0});
    ++files;
  }
  void Folder(StepKind kind, const std::string& target) { steps.push_back({kind, NativePath(target), "", "", "", 0}); }
  // a.txt changed, new/c.txt added in a folder of its own, old.txt gone.
  void StepsToTheNewRelease() {
    Replace("a.txt", "alpha2");
    Folder(StepKind::MakeFolder, "new");
    Replace("new/c.txt", "charlie");
    Remove("old.txt");
  }
  Journal Written() const { return {state.run, steps}; }

  std::string In(const std::string& name) const { return temp.Path("inst/" + name); }
  std::string Staged(const std::string& name) const { return state.Staging() + kPathSeparator + name; }
  std::string Backup(const std::string& name) const { return state.Backup() + kPathSeparator + name; }

  // No journal, nor what a switch keeps beside one.
  void ExpectNothingLeft() const {
    EXPECT_FALSE(PathExists(state.Journal()));
    EXPECT_FALSE(PathExists(state.Backup()));
    EXPECT_FALSE(PathExists(state.Staging()));
  }

  TempFolder temp;
  std::string root = temp.Path("inst");
  StateFolder state = StateFolderOf(root);
  std::vector<SwitchStep> steps;

 private:
  std::string NextBackup() const { return "b" + std::to_string(files); }
  int files = 0;
};

}  // namespace tarvelo::testing
