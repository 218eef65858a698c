#include "update/switch_release.h"

#include <optional>
#include <set>
#include <utility>

#include "common/file_system.h"
#include "common/text.h"
#include "digest/feature_digest.h"
#include "update/durable_files.h"
#include "update/file_changes.h"

namespace tarvelo {
namespace {

struct StepPaths {
  std::string target, staged, backup;
};

StepPaths PathsOf(const StateFolder& state, const SwitchStep& step) {
  StepPaths paths{state.root + kPathSeparator + step.target, "", ""};
  if (step.kind == StepKind::Replace || step.kind == StepKind::Remove) {
    paths.backup = state.Backup() + kPathSeparator + step.backup;
  }
  if (step.kind == StepKind::Replace) paths.staged = state.Staging() + kPathSeparator + step.staged;
  return paths;
}

// A step that failed: its target and the system's reason.
struct Failure {
  std::string path;
  int error = 0;
};

Failure FailureAt(const std::string& path) { return {path, LastChangeError()}; }

// A replaced file's old version into the backup folder, unless it is there already or
// the new one is in place. Its folders are flushed at once, or later with flushLater's.
bool MoveOldAway(const StateFolder& state, const SwitchStep& step, bool folderGoes,
                 std::set<std::string>* flushLater) {
  if (step.kind != StepKind::Replace) return true;
  StepPaths paths = PathsOf(state, step);
  if (!PathExists(paths.staged)) return true;  // already in place
  // A folder where the release has a file is someone's data unless the old release's
  // removals empty it: the run fails rather than move it.
  if (IsDirectory(paths.target) && !IsLink(paths.target)) return folderGoes;
  if ((!PathExists(paths.target) && !IsLink(paths.target)) || PathExists(paths.backup)) return true;
  CopyPermissions(paths.target, paths.staged);
  return ChangeRename(paths.target, paths.backup, flushLater);
}

bool Present(const std::string& path) { return PathExists(path) || IsLink(path); }

// Forward, from wherever an earlier attempt stopped; the folders the step changed are
// added to flushLater.
bool DoStep(const StateFolder& state, const SwitchStep& step, bool folderGoes, std::set<std::string>& flushLater) {
  StepPaths paths = PathsOf(state, step);
  switch (step.kind) {
    case StepKind::Remove: return !Present(paths.target) || ChangeRename(paths.target, paths.backup, &flushLater);
    case StepKind::RemoveFolder:
      return !IsDirectory(paths.target) || IsLink(paths.target) || ChangeRemoveFolder(paths.target);
    case StepKind::MakeFolder: return (IsDirectory(paths.target) && !IsLink(paths.target)) ||
                                      ChangeMakeFolder(paths.target);
    case StepKind::Replace: break;
  }
  // An old file still in the way is made safe before the new one takes its place.
  if (!MoveOldAway(state, step, folderGoes, nullptr)) return false;
  if (!PathExists(paths.staged)) return true;
  return ChangeRename(paths.staged, paths.target, &flushLater);
}

// Backward, from wherever the forward run or an earlier undo stopped. A new file goes
// back to staging rather than away, so that undoing twice never mistakes the old file,
// once back, for the new one.
bool UndoStep(const StateFolder& state, const SwitchStep& step) {
  StepPaths paths = PathsOf(state, step);
  switch (step.kind) {
    case StepKind::MakeFolder: {
      // Only an empty folder goes: anything else in it is someone's, not the release's.
      std::vector<DirectoryEntry> entries;
      if (!IsDirectory(paths.target) || IsLink(paths.target) || !ListDirectory(paths.target, entries) ||
          !entries.empty()) {
        return true;
      }
      return ChangeRemoveFolder(paths.target);
    }
    case StepKind::RemoveFolder:
      return (IsDirectory(paths.target) && !IsLink(paths.target)) || ChangeMakeFolder(paths.target);
    case StepKind::Replace:
      if (!PathExists(paths.staged) && PathExists(paths.target) && !IsDirectory(paths.target) &&
          !ChangeRename(paths.target, paths.staged)) {
        return false;
      }
      break;
    case StepKind::Remove: break;
  }
  return !Present(paths.backup) || ChangeRename(paths.backup, paths.target);
}

}  // namespace

bool ClearFolder(const std::string& folder) {
  std::vector<DirectoryEntry> entries;
  if (!ListDirectory(folder, entries)) return !PathExists(folder);
  for (const DirectoryEntry& entry : entries) {
    const std::string path = folder + kPathSeparator + entry.name;
    if (ChangeRemoveFile(path, Durability::NotNeeded)) continue;
    MakeRemovable(path);
    if (!ChangeRemoveFile(path, Durability::NotNeeded)) return false;
  }
  return ChangeRemoveFolder(folder, Durability::NotNeeded);
}

namespace {

// After the journal is gone the backups are no longer needed by anyone. A work folder
// that will not go is set aside under a name no run uses.
std::vector<std::string> ClearWorkFolders(const StateFolder& state) {
  std::vector<std::string> setAside;
  for (const std::string& folder : {state.Backup(), state.Staging()}) {
    if (ClearFolder(folder)) continue;
    if (std::string aside = SetAside(state, folder); !aside.empty()) setAside.push_back(std::move(aside));
  }
  return setAside;
}

bool Commit(const StateFolder& state, std::vector<std::string>& leftovers) {
  if (!ChangeRemoveFile(state.Journal())) return false;
  leftovers = ClearWorkFolders(state);
  return true;
}

// Undoes every step, last first; the file that would not move back, if any.
std::optional<Failure> UndoAll(const StateFolder& state, const std::vector<SwitchStep>& steps,
                               std::vector<std::string>& leftovers) {
  for (size_t i = steps.size(); i-- > 0;) {
    if (!UndoStep(state, steps[i])) return FailureAt(PathsOf(state, steps[i]).target);
  }
  if (!Commit(state, leftovers)) return FailureAt(state.Journal());
  return std::nullopt;
}

// Every old file out of the way first, then the removals, the folders and every new
// file into place, in the steps' order: no new file lands before the old one it
// replaces is safe in the backup folder, and the renames of each half, none depending
// on another, share one flush per folder.
std::optional<Failure> DoAll(const StateFolder& state, const std::vector<SwitchStep>& steps) {
  std::set<std::string> flushLater;
  std::set<std::string> foldersGoing;
  for (const SwitchStep& step : steps) {
    if (step.kind == StepKind::RemoveFolder) foldersGoing.insert(step.target);
  }
  for (const SwitchStep& step : steps) {
    if (!MoveOldAway(state, step, foldersGoing.count(step.target) > 0, &flushLater)) {
      return FailureAt(PathsOf(state, step).target);
    }
  }
  if (std::optional<std::string> failed = FlushFolders(flushLater)) return FailureAt(*failed);
  flushLater.clear();
  for (const SwitchStep& step : steps) {
    // A folder's removal and a new folder are seen by the steps after them: flushed first.
    if ((step.kind == StepKind::RemoveFolder || step.kind == StepKind::MakeFolder) && !flushLater.empty()) {
      if (std::optional<std::string> failed = FlushFolders(flushLater)) return FailureAt(*failed);
      flushLater.clear();
    }
    if (!DoStep(state, step, foldersGoing.count(step.target) > 0, flushLater)) {
      return FailureAt(PathsOf(state, step).target);
    }
  }
  if (std::optional<std::string> failed = FlushFolders(flushLater)) return FailureAt(*failed);
  return std::nullopt;
}

// Whether every new file is at hand as it was checked: in staging, or already in its
// place. Each is read again, since a power cut may have cost a file its last writes.
bool NewFilesIntact(const StateFolder& state, const std::vector<SwitchStep>& steps) {
  for (const SwitchStep& step : steps) {
    if (step.kind != StepKind::Replace) continue;
    StepPaths paths = PathsOf(state, step);
    const std::string& file = PathExists(paths.staged) ? paths.staged : paths.target;
    int64_t size = -1;
    if (IsLink(file) ||
        !EqualsIgnoringAsciiCase(ComputeFeatureDigest(file, kListBlockSize, &size), step.digest) ||
        size != step.size) {
      return false;
    }
  }
  return true;
}

}  // namespace

SwitchResult SwitchRelease(const StateFolder& state, const std::vector<SwitchStep>& steps) {
  ContainChangesIn(state.root);
  SwitchResult result;
  if (!ChangeMakeFolder(state.Backup())) return {SwitchOutcome::RolledBack, state.Backup(), LastChangeError(), {}};
  if (!ChangeWriteFile(state.Journal(), EncodeJournal({state.run, steps}))) {
    return {SwitchOutcome::RolledBack, state.Journal(), LastChangeError(), {}};
  }
  if (std::optional<Failure> failed = DoAll(state, steps)) {
    result.failedPath = failed->path;
    result.systemError = failed->error;
    result.outcome = UndoAll(state, steps, result.leftovers) ? SwitchOutcome::Stuck : SwitchOutcome::RolledBack;
    return result;
  }
  if (!Commit(state, result.leftovers)) return {SwitchOutcome::Stuck, state.Journal(), LastChangeError(), {}};
  return result;
}

RecoveryResult RecoverInterruptedSwitch(const StateFolder& state) {
  ContainChangesIn(state.root);
  if (!PathExists(state.Journal())) return {RecoveryOutcome::Nothing, "", 0, ClearEarlierWorkFolders(state)};
  // However long: a switch of a million files writes a journal of a hundred megabytes.
  std::string text;
  std::optional<Journal> journal;
  if (ReadWholeFile(state.Journal(), text)) journal = DecodeJournal(text);
  text = std::string();
  if (!journal) return {RecoveryOutcome::Unreadable, state.Journal(), 0, {}};
  StateFolder run = state;
  run.run = journal->run;
  RecoveryResult result;
  if (NewFilesIntact(run, journal->steps)) {
    std::optional<Failure> failed = DoAll(run, journal->steps);
    if (!failed && Commit(run, result.leftovers)) return {RecoveryOutcome::FinishedForward, "", 0, result.leftovers};
    if (!failed) return {RecoveryOutcome::Stuck, state.Journal(), LastChangeError(), {}};
  }
  if (std::optional<Failure> failed = UndoAll(run, journal->steps, result.leftovers)) {
    return {RecoveryOutcome::Stuck, failed->path, failed->error, {}};
  }
  result.outcome = RecoveryOutcome::RolledBack;
  return result;
}

}  // namespace tarvelo
