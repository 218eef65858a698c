#include "update/switch_release.h"

#include <optional>
#include <set>

#include "common/file_system.h"
#include "digest/feature_digest.h"
#include "common/text.h"
#include "update/durable_files.h"
#include "update/file_changes.h"

namespace tarvelo {
namespace {

struct StepPaths {
  std::string target, staged, backup;
};

StepPaths PathsOf(const StateFolder& state, const SwitchStep& step) {
  StepPaths paths{state.root + kPathSeparator + step.target, "", state.Backup() + kPathSeparator + step.backup};
  if (step.kind == StepKind::Replace) paths.staged = state.Staging() + kPathSeparator + step.staged;
  return paths;
}

// The folders on the way to a new file that the old release did not have.
bool MakeParentFolders(const std::string& root, const std::string& target) {
  for (size_t at = target.find(kPathSeparator); at != std::string::npos; at = target.find(kPathSeparator, at + 1)) {
    const std::string folder = root + kPathSeparator + target.substr(0, at);
    if (!IsDirectory(folder) && !ChangeMakeFolder(folder)) return false;
  }
  return true;
}

// A replaced file's old version into the backup folder, unless it is there already or
// the new one is in place. Its folders are flushed at once, or later with flushLater's.
bool MoveOldAway(const StateFolder& state, const SwitchStep& step, std::set<std::string>* flushLater) {
  if (step.kind != StepKind::Replace) return true;
  StepPaths paths = PathsOf(state, step);
  if (!PathExists(paths.staged)) return true;  // already in place
  // A folder where the release has a file is someone's data: the run fails rather than move it.
  if (IsDirectory(paths.target)) return false;
  if (!PathExists(paths.target) || PathExists(paths.backup)) return true;
  CopyPermissions(paths.target, paths.staged);
  return ChangeRename(paths.target, paths.backup, flushLater);
}

// Forward, from wherever an earlier attempt stopped; the folders the step changed are
// added to flushLater.
bool DoStep(const StateFolder& state, const SwitchStep& step, std::set<std::string>& flushLater) {
  StepPaths paths = PathsOf(state, step);
  if (step.kind == StepKind::Remove) {
    return !PathExists(paths.target) || ChangeRename(paths.target, paths.backup, &flushLater);
  }
  // An old file still in the way is made safe before the new one takes its place.
  if (!MoveOldAway(state, step, nullptr)) return false;
  if (!PathExists(paths.staged)) return true;
  return MakeParentFolders(state.root, step.target) && ChangeRename(paths.staged, paths.target, &flushLater);
}

// Backward, from wherever the forward run or an earlier undo stopped. A new file goes
// back to staging rather than away, so that undoing twice never mistakes the old file,
// once back, for the new one.
bool UndoStep(const StateFolder& state, const SwitchStep& step) {
  StepPaths paths = PathsOf(state, step);
  if (step.kind == StepKind::Replace && !PathExists(paths.staged) && PathExists(paths.target) &&
      !ChangeRename(paths.target, paths.staged)) {
    return false;
  }
  return !PathExists(paths.backup) || ChangeRename(paths.backup, paths.target);
}

}  // namespace

bool ClearFolder(const std::string& folder) {
  std::vector<DirectoryEntry> entries;
  if (!ListDirectory(folder, entries)) return !PathExists(folder);
  for (const DirectoryEntry& entry : entries) {
    if (!ChangeRemoveFile(folder + kPathSeparator + entry.name, Durability::NotNeeded)) return false;
  }
  return ChangeRemoveFolder(folder, Durability::NotNeeded);
}

namespace {

// After the journal is gone the backups are no longer needed by anyone.
void ClearWorkFolders(const StateFolder& state) {
  ClearFolder(state.Backup());
  ClearFolder(state.Staging());
}

bool Commit(const StateFolder& state) {
  if (!ChangeRemoveFile(state.Journal())) return false;
  ClearWorkFolders(state);
  return true;
}

// Undoes every step, last first; the path of a file that would not move back, if any.
std::optional<std::string> UndoAll(const StateFolder& state, const std::vector<SwitchStep>& steps) {
  for (size_t i = steps.size(); i-- > 0;) {
    if (!UndoStep(state, steps[i])) return PathsOf(state, steps[i]).target;
  }
  if (!Commit(state)) return state.Journal();
  return std::nullopt;
}

// Every old file out of the way first, then every new one into place and the removals:
// no new file lands before the old one it replaces is safe in the backup folder, and the
// renames of each half, none depending on another, share one flush per folder.
std::optional<std::string> DoAll(const StateFolder& state, const std::vector<SwitchStep>& steps) {
  std::set<std::string> flushLater;
  for (const SwitchStep& step : steps) {
    if (!MoveOldAway(state, step, &flushLater)) return PathsOf(state, step).target;
  }
  if (std::optional<std::string> failed = FlushFolders(flushLater)) return failed;
  flushLater.clear();
  for (const SwitchStep& step : steps) {
    if (!DoStep(state, step, flushLater)) return PathsOf(state, step).target;
  }
  return FlushFolders(flushLater);
}

// Whether every new file is at hand as it was checked: in staging, or already in its
// place. Each is read again, since a power cut may have cost a file its last writes.
bool NewFilesIntact(const StateFolder& state, const std::vector<SwitchStep>& steps) {
  for (const SwitchStep& step : steps) {
    if (step.kind != StepKind::Replace) continue;
    StepPaths paths = PathsOf(state, step);
    const std::string& file = PathExists(paths.staged) ? paths.staged : paths.target;
    int64_t size = -1;
    if (!EqualsIgnoringAsciiCase(ComputeFeatureDigest(file, kListBlockSize, &size), step.digest) ||
        size != step.size) {
      return false;
    }
  }
  return true;
}

}  // namespace

SwitchResult SwitchRelease(const StateFolder& state, const std::vector<SwitchStep>& steps) {
  if (!ChangeMakeFolder(state.Backup()) || !ChangeWriteFile(state.Journal(), EncodeJournal(steps))) {
    return {SwitchOutcome::RolledBack, state.Journal()};
  }
  if (std::optional<std::string> failed = DoAll(state, steps)) {
    if (UndoAll(state, steps)) return {SwitchOutcome::Stuck, *failed};
    return {SwitchOutcome::RolledBack, *failed};
  }
  if (!Commit(state)) return {SwitchOutcome::Stuck, state.Journal()};
  return {SwitchOutcome::Switched, ""};
}

RecoveryResult RecoverInterruptedSwitch(const StateFolder& state) {
  if (!PathExists(state.Journal())) {
    ClearWorkFolders(state);
    return {RecoveryOutcome::Nothing, ""};
  }
  std::string text;
  std::optional<std::vector<SwitchStep>> steps;
  if (ReadWholeFileUpTo(state.Journal(), int64_t{64} << 20, text) == BoundedRead::Read) steps = DecodeJournal(text);
  if (!steps) return {RecoveryOutcome::Unreadable, state.Journal()};
  if (NewFilesIntact(state, *steps)) {
    std::optional<std::string> failed = DoAll(state, *steps);
    if (!failed && Commit(state)) return {RecoveryOutcome::FinishedForward, ""};
    if (!failed) return {RecoveryOutcome::Stuck, state.Journal()};
  }
  if (std::optional<std::string> failed = UndoAll(state, *steps)) return {RecoveryOutcome::Stuck, *failed};
  return {RecoveryOutcome::RolledBack, ""};
}

}  // namespace tarvelo
