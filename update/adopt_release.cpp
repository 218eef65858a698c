/*
 * Runs an ordinary update limited to recording, and when that stops at a file that does not match
 * its row, looks at the file again to tell the caller how it differs.
 */
#include "update/adopt_release.h"

#include <utility>

#include "common/file_system.h"

namespace tarvelo {
namespace {

// Goes from the coarsest difference to the finest: a regular file that opens can only differ in
// its size or content.
DifferingFile DifferenceOf(const std::string& path) {
  if (!PathExists(path)) return {path, FileDifference::Missing};
  if (GetFileKind(path) != FileKind::RegularFile) return {path, FileDifference::NotAFile};
  ReadOnlyFile file;
  if (!file.Open(path)) return {path, FileDifference::Unreadable, file.LastError()};
  return {path, FileDifference::Different};
}

}  // namespace

AdoptResult AdoptRelease(UpdateRequest request, InstallState installed, ScanReport& report) {
  request.recordOnly = true;
  // What an earlier list named is not this run's to remove.
  installed.appliedRows.clear();
  AdoptResult result{RunUpdate(request, std::move(installed), report), std::nullopt};
  const std::optional<StageFailure>& failure = result.update.stageFailure;
  if (result.update.outcome == UpdateOutcome::NotStaged && failure && failure->problem == StageProblem::Mismatch) {
    result.differs = DifferenceOf(failure->path);
  }
  return result;
}

}  // namespace tarvelo
