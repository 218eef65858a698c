#include "update/run_update.h"

#include <string_view>

#include "common/file_system.h"
#include "common/safe_list_name.h"
#include "digest/feature_digest.h"
#include "scan/scan_run.h"
#include "update/durable_files.h"
#include "update/file_changes.h"
#include "update/install_state.h"
#include "update/long_names.h"
#include "update/stage_files.h"
#include "update/switch_release.h"
#include "update/switch_steps.h"
#include "update/update_plan.h"

namespace tarvelo {
namespace {

// Compared piece by piece: an applied list of a million rows is not read into a second copy.
bool SameBytes(const std::string& path, const std::optional<std::string>& bytes) {
  if (!bytes) return !PathExists(path);
  ReadOnlyFile file;
  if (static_cast<int64_t>(bytes->size()) > kMaxAppliedListBytes || !file.Open(path) ||
      file.LengthAtOpen() != static_cast<int64_t>(bytes->size())) {
    return false;
  }
  std::string piece(size_t{1} << 20, '\0');
  for (size_t at = 0;;) {
    const int64_t got = file.Read(piece.data(), piece.size());
    if (got < 0) return false;
    const auto length = static_cast<size_t>(got);
    if (length == 0) return at == bytes->size();
    const std::string_view expected = std::string_view(*bytes).substr(at);
    if (length > expected.size() || std::string_view(piece.data(), length) != expected.substr(0, length)) return false;
    at += length;
  }
}

// The path must lie below a root that is not empty. With root "/a/b", "/a/b/c.txt" is cut at 5 and
// gives "c.txt"; a root that already ends in a separator is cut at its own length.
std::string Relative(const StateFolder& state, const std::string& fullPath) {
  return fullPath.substr(state.root.size() + (IsPathSeparator(state.root.back()) ? 0 : 1));
}

// Unique within one switch, provided it is called before its own step is added: the first step
// gets b0, the second b1.
std::string BackupName(const std::vector<SwitchStep>& steps) { return "b" + std::to_string(steps.size()); }

// A state file (the applied list, its signature) staged like a release file, so that it
// changes in the same switch as the files, last.
bool StageStateFile(const StateFolder& state, const std::string& target, const std::string& bytes,
                    std::vector<SwitchStep>& steps) {
  const std::string name(LastPathComponent(target));
  const std::string staged = state.Staging() + kPathSeparator + name;
  if (!ChangeWriteFile(staged, bytes)) return false;
  steps.push_back({StepKind::Replace, Relative(state, target), name, BackupName(steps), FeatureDigestOfBytes(bytes),
                   static_cast<int64_t>(bytes.size())});
  return true;
}

}  // namespace

UpdateResult RunUpdate(const UpdateRequest& request, InstallState installed, ScanReport& report) {
  UpdateResult result;
  const StateFolder& state = request.state;
  if ((result.refusal = RefuseList(request.rows))) {
    result.outcome = UpdateOutcome::Refused;
    return result;
  }
  // The applied list is the folder's own state, which anyone who can write the folder
  // can change: its removals stay inside the folder as a published list's would.
  for (const FileEntry& row : installed.appliedRows) {
    if (!IsSafeListName(row.FileName) || IsInsideStateFolder(row.FileName)) {
      result.outcome = UpdateOutcome::Unfit;
      result.folderProblem = FolderProblem{FolderProblemKind::UnsafeAppliedName, row.FileName, "", 0};
      return result;
    }
  }
  FolderSurvey survey = SurveyFolder(state.root, request.rows, installed.appliedRows);
  installed.appliedRows = {};
  // With no file left behind the row files are all there is to digest, not copied again.
  const std::vector<std::string> withLeft = survey.leftFiles.empty() ? std::vector<std::string>() : survey.AllFiles();
  std::vector<FileDigest> digests = DigestListedFiles(survey.leftFiles.empty() ? survey.rowFiles : withLeft,
                                                            InstallDigestCache(state), std::move(installed.cache),
                                                            request.jobs, request.countBytes, report);
  // A link where the list names a file is no file of the release, whatever it leads to:
  // it is replaced (the link itself), and never copied from.
  for (size_t i = 0; i < digests.size(); ++i) {
    const size_t rows = survey.rowFiles.size();
    const std::string& path = i < rows ? survey.rowFiles[i] : survey.leftFiles[i - rows];
    if (digests[i].read && IsLink(path)) digests[i] = FileDigest{};
  }
  UpdatePlan plan = PlanUpdate(request.rows, survey, digests);
  if (request.recordOnly && plan.FilesChange()) {
    result.outcome = UpdateOutcome::NotStaged;
    result.stageFailure = StageFailure{StageProblem::Mismatch,
                                       plan.stage.empty() ? plan.remove.front() : survey.rowFiles[plan.stage.front().row]};
    return result;
  }
  const bool stateChanges = !(installed.appliedIsNew || SameBytes(state.AppliedList(), request.listBytes)) ||
                            !SameBytes(state.AppliedSignature(), request.signatureBytes) ||
                            (request.trustBytes && !SameBytes(state.Trust(), request.trustBytes));
  if (!plan.FilesChange() && !stateChanges) return result;

  const auto notStaged = [&result](StageFailure failure) {
    result.outcome = UpdateOutcome::NotStaged;
    result.stageFailure = std::move(failure);
    return result;
  };
  // Nothing is staged for a folder that the switch could not change safely.
  std::vector<std::string> fileTargets, removedTargets;
  for (const FileToStage& item : plan.stage) fileTargets.push_back(Relative(state, survey.rowFiles[item.row]));
  for (const std::string& path : plan.remove) removedTargets.push_back(Relative(state, path));
  std::optional<std::string> link = LinkOnTheWayOfAny(state, fileTargets);
  if (!link) link = LinkOnTheWayOfAny(state, removedTargets);
  if (link) {
    result.outcome = UpdateOutcome::Unfit;
    result.folderProblem = FolderProblem{FolderProblemKind::LinkOnTheWay, *link, "", 0};
    return result;
  }
  // Each file written lands under the name its row gives, not another file's short name.
  for (const std::string& target : fileTargets) {
    LongNameCheck names = NamesItsOwnLongName(state.root, target);
    if (names.own) continue;
    result.outcome = UpdateOutcome::Unfit;
    result.folderProblem =
        FolderProblem{FolderProblemKind::ShortNameAlias, names.path, names.longName, names.error};
    return result;
  }
  if (!ChangeMakeFolder(state.Staging())) {
    return notStaged({StageProblem::WriteFailed, state.Staging(), LastChangeError()});
  }
  if (IsHttpUrl(request.base) && !ChangeMakeFolder(state.Partial())) {
    return notStaged({StageProblem::WriteFailed, state.Partial(), LastChangeError()});
  }
  const StagedFiles staged = StageFiles(request, plan.stage, report);
  // The removals first, then the folders, then the files (see FolderSteps).
  std::vector<SwitchStep> steps;
  std::vector<SwitchStep> folders = FolderSteps(state, fileTargets, removedTargets);
  steps.reserve(removedTargets.size() + folders.size() + fileTargets.size() + 3);
  for (std::string& target : removedTargets) {
    steps.push_back({StepKind::Remove, std::move(target), "", BackupName(steps), "", 0});
  }
  for (SwitchStep& folder : folders) steps.push_back(std::move(folder));
  for (size_t k = 0; k < plan.stage.size(); ++k) {
    const FileToStage& item = plan.stage[k];
    const FileEntry& row = request.rows[item.row];
    const bool fromBase = item.source == FileSource::Base;
    if (fromBase) result.bytesFetched += staged.bytesRead[k];
    if (staged.failure && staged.failedAt == k) return notStaged(*staged.failure);
    ++(fromBase ? result.fetched : result.moved);
    steps.push_back(
        {StepKind::Replace, std::move(fileTargets[k]), StagedName(k), BackupName(steps), row.MD5, row.Size});
  }
  result.removed = plan.remove.size();
  // An applied list that holds the new list's bytes stays as it is (the caller may have let them go).
  if (!installed.appliedIsNew && !StageStateFile(state, state.AppliedList(), request.listBytes, steps)) {
    return notStaged({StageProblem::WriteFailed, state.AppliedList(), LastChangeError()});
  }
  if (request.signatureBytes) {
    if (!StageStateFile(state, state.AppliedSignature(), *request.signatureBytes, steps)) {
      return notStaged({StageProblem::WriteFailed, state.AppliedSignature(), LastChangeError()});
    }
  } else if (PathExists(state.AppliedSignature())) {
    steps.push_back({StepKind::Remove, Relative(state, state.AppliedSignature()), "", BackupName(steps), "", 0});
  }
  if (request.trustBytes && !SameBytes(state.Trust(), request.trustBytes) &&
      !StageStateFile(state, state.Trust(), *request.trustBytes, steps)) {
    return notStaged({StageProblem::WriteFailed, state.Trust(), LastChangeError()});
  }

  SwitchResult switched = SwitchRelease(state, steps);
  result.failedPath = switched.failedPath;
  result.systemError = switched.systemError;
  result.leftovers = switched.leftovers;
  switch (switched.outcome) {
    case SwitchOutcome::Switched:
      result.outcome = plan.FilesChange() ? UpdateOutcome::Updated : UpdateOutcome::UpToDate;
      ClearFolder(state.Partial());
      break;
    case SwitchOutcome::RolledBack: result.outcome = UpdateOutcome::RolledBack; break;
    case SwitchOutcome::Stuck: result.outcome = UpdateOutcome::Stuck; break;
  }
  if (result.outcome != UpdateOutcome::Updated && result.outcome != UpdateOutcome::UpToDate) {
    result.fetched = result.moved = result.removed = 0;
  }
  return result;
}

}  // namespace tarvelo
