/*
 * Builds the paths the updater works with inside the state folder and keeps that folder fit to
 * use. Staging and backup carry the run's name; the journal, the lock, the partial downloads and
 * the state files have fixed names, so a later run finds them. StateFolderOf draws the run name
 * once, and the paths follow from the struct's fields. ClearEarlierWorkFolders does not spare the
 * current run's folders, so it must come before staging starts, and only when no journal is there.
 */
#include "update/state_folder.h"

#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "common/file_system.h"
#include "common/row_file_path.h"
#include "common/windows_name.h"
#include "update/durable_files.h"
#include "update/file_changes.h"
#include "update/switch_release.h"

namespace tarvelo {
namespace {

constexpr std::string_view kStagingName = "staging";
constexpr std::string_view kBackupName = "backup";
constexpr std::string_view kLeftoverName = "leftover-";
// The path methods pick from this by position, so another order would swap the files.
constexpr std::string_view kStateFiles[] = {"applied-list", "applied-list.minisig", "trust"};

std::string Inside(const std::string& folder, std::string_view name) {
  return folder + kPathSeparator + std::string(name);
}

// Run "4f" gives "staging-4f"; an empty run gives plain "staging", which recovery needs for a
// journal that names no run.
std::string WorkFolder(const StateFolder& state, std::string_view name) {
  return Inside(state.path, state.run.empty() ? std::string(name) : std::string(name) + "-" + state.run);
}

// Not guessable, so no one can prepare a run's folders before it makes them.
std::string NewRunName() {
  std::random_device random;
  std::string name;
  for (int i = 0; i < 4; ++i) {
    // Eight hex digits and the closing zero; the zero padding keeps the name at 4 x 8 = 32
    // characters.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(random()));
    name += hex;
  }
  return name;
}

// Matches by prefix, so that the folders of any run are found; the journal, the lock and the state
// files do not match, which keeps ClearEarlierWorkFolders off them.
bool IsWorkFolderName(std::string_view name) {
  return name.starts_with(kStagingName) || name.starts_with(kBackupName) || name.starts_with(kLeftoverName) ||
         name == "partial";
}

}  // namespace

std::string StateFolder::Lock() const { return Inside(path, "lock"); }
std::string StateFolder::Journal() const { return Inside(path, "journal"); }
std::string StateFolder::DigestCache() const { return Inside(path, "digests.cache"); }
std::string StateFolder::Staging() const { return WorkFolder(*this, kStagingName); }
std::string StateFolder::Partial() const { return Inside(path, "partial"); }
std::string StateFolder::Backup() const { return WorkFolder(*this, kBackupName); }
std::string StateFolder::AppliedList() const { return Inside(path, kStateFiles[0]); }
std::string StateFolder::AppliedSignature() const { return Inside(path, kStateFiles[1]); }
std::string StateFolder::Trust() const { return Inside(path, kStateFiles[2]); }

StateFolder StateFolderOf(const std::string& installFolder) {
  return {installFolder, RowFilePath(installFolder, std::string(kStateFolderName)), NewRunName()};
}

bool IsStateFolder(const std::string& root, const std::string& fullPath) {
  return IsSamePathText(fullPath, RowFilePath(root, std::string(kStateFolderName)));
}

bool IsInsideStateFolder(std::string_view name) {
  const std::string key = WindowsNameKey(name);
  const std::string folder = WindowsNameKey(kStateFolderName);
  // The name must end here or go on with a separator: ".tarvelo\lock" is inside, ".tarvelo2" is
  // not.
  return key.starts_with(folder) && (key.size() == folder.size() || key[folder.size()] == '\\');
}

bool IsStateFileTarget(std::string_view target) {
  for (std::string_view file : kStateFiles) {
    if (target == std::string(kStateFolderName) + kPathSeparator + std::string(file)) return true;
  }
  return false;
}

std::optional<std::string> UntrustedStateEntry(const StateFolder& state) {
  // Asked before PathExists, so that a link to nothing is refused rather than taken for a folder
  // not made yet.
  if (IsLink(state.path)) return state.path;
  if (!PathExists(state.path)) return std::nullopt;
  if (!IsDirectory(state.path)) return state.path;
  std::vector<DirectoryEntry> entries;
  if (!ListDirectory(state.path, entries)) return state.path;
  for (const DirectoryEntry& entry : entries) {
    const std::string full = Inside(state.path, entry.name);
    if (IsLink(full)) return full;
    if (!IsWorkFolderName(entry.name)) continue;
    std::vector<DirectoryEntry> inner;
    if (!IsDirectory(full) || !ListDirectory(full, inner)) return full;
    for (const DirectoryEntry& file : inner) {
      if (IsLink(Inside(full, file.name))) return Inside(full, file.name);
    }
  }
  return std::nullopt;
}

std::string SetAside(const StateFolder& state, const std::string& folder) {
  const std::string aside = Inside(state.path, std::string(kLeftoverName) + NewRunName());
  return ChangeRename(folder, aside) ? aside : "";
}

std::vector<std::string> ClearEarlierWorkFolders(const StateFolder& state) {
  std::vector<std::string> setAside;
  std::vector<DirectoryEntry> entries;
  if (!ListDirectory(state.path, entries)) return setAside;
  for (const DirectoryEntry& entry : entries) {
    // Partial downloads stay, for the next run to continue.
    if (entry.name == "partial" || !IsWorkFolderName(entry.name)) continue;
    const std::string folder = Inside(state.path, entry.name);
    // A leftover that still will not go keeps its name and is not reported again.
    if (ClearFolder(folder) || entry.name.starts_with(kLeftoverName)) continue;
    if (std::string aside = SetAside(state, folder); !aside.empty()) setAside.push_back(std::move(aside));
  }
  return setAside;
}

}  // namespace tarvelo
