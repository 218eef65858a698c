/*
 * Turns the way an update ended or failed into outcome words, exit statuses, reason codes and
 * message text. The ReasonOf overloads bring the enums of the signature, list, folder and staging
 * checks down to one UpdateReason, and ReasonCode looks up its word in the table that
 * UpdateReasons holds. Failures that carry a system error code are sorted by ReasonOfChange for
 * the reason and worded by FailedChangeText for the message, which looks at the path and its
 * holders and leaves the ending to ChangeFailureReason.
 */
#include "cli/update_reasons.h"

#include "cli/cli.h"
#include "cli/terminal_text.h"
#include "common/system_error.h"
#include "common/file_system.h"
#include "update/durable_files.h"
#include "update/file_holders.h"

namespace tarvelo::cli {

std::string_view OutcomeWord(UpdateOutcome outcome) {
  switch (outcome) {
    case UpdateOutcome::Updated: return "updated";
    case UpdateOutcome::UpToDate: return "up to date";
    case UpdateOutcome::Refused: return "refused";
    case UpdateOutcome::Unfit: return "unfit";
    // The words differ from the enumerators here and for Stuck, so renaming an enumerator must not
    // carry over to the word that scripts read.
    case UpdateOutcome::NotStaged: return "failed";
    case UpdateOutcome::RolledBack: return "rolled back";
    case UpdateOutcome::Stuck: return "interrupted";
  }
  return "";
}

// Four outcomes share kExitFailure, so a script can tell an unfit folder from a rolled back update
// by the word only. A value outside the enum also ends as a failure, never as success.
int OutcomeStatus(UpdateOutcome outcome) {
  switch (outcome) {
    case UpdateOutcome::Updated:
    case UpdateOutcome::UpToDate: return kExitOk;
    case UpdateOutcome::Refused: return kExitUsage;
    case UpdateOutcome::Unfit:
    case UpdateOutcome::NotStaged:
    case UpdateOutcome::RolledBack:
    case UpdateOutcome::Stuck: return kExitFailure;
  }
  return kExitFailure;
}

// Built on the first call and kept until the program ends, so the returned reference and the views
// into its literals stay valid. A new row must stand at the same place as its enumerator, because
// ReasonCode uses the position and never compares the reason field.
const std::vector<UpdateReasonInfo>& UpdateReasons() {
  static const std::vector<UpdateReasonInfo> reasons = {
      {UpdateReason::NoFolder, "no-folder", "INSTALL_DIR does not exist or is not a folder"},
      {UpdateReason::Locked, "locked", "another update of the folder is running"},
      {UpdateReason::LockFailed, "lock-failed", "the lock file cannot be made or locked"},
      {UpdateReason::StateUnwritable, "state-unwritable", "the state folder .tarvelo cannot be made"},
      {UpdateReason::UntrustedState, "untrusted-state",
       "something in .tarvelo is a link or not what the updater made"},
      {UpdateReason::TrustUnreadable, "trust-unreadable", "the install's trust file cannot be read"},
      {UpdateReason::JournalUnreadable, "journal-unreadable", "an earlier run's journal cannot be read"},
      {UpdateReason::ListUnreadable, "list-unreadable", "the list, its signature or a key cannot be read"},
      {UpdateReason::NotAList, "not-a-list", "the list is empty, damaged or not an update list"},
      {UpdateReason::TooLarge, "too-large", "the list or its signature is larger than it can be"},
      {UpdateReason::DownloadFailed, "download-failed",
       "a transfer failed: no connection, an error status, a stall, a refused redirect"},
      {UpdateReason::Unsigned, "unsigned", "the install applied a signed list before and this one has no --pub"},
      {UpdateReason::KeyUnusable, "bad-key", "a key given with --pub cannot be read, or this build cannot check one"},
      {UpdateReason::BadSignature, "bad-signature",
       "the signature cannot be read, is by none of the keys given, or is not of the list's bytes"},
      {UpdateReason::Expired, "expired", "the signed list has expired"},
      {UpdateReason::BelowFloor, "below-floor", "the signed list's version is below the one the install applied"},
      {UpdateReason::UnsafeName, "unsafe-name", "a row's name is not a safe name inside a folder"},
      {UpdateReason::StateFolderName, "state-folder", "a row names the updater's own state folder"},
      {UpdateReason::ShortName, "short-name", "a row's name has the shape of a Windows short name"},
      {UpdateReason::SameWindowsFile, "same-windows-file", "two rows name one file on Windows"},
      {UpdateReason::BadDigest, "bad-digest", "a row has no digest of 32 hex digits"},
      {UpdateReason::BadSize, "bad-size", "a row has a negative size"},
      {UpdateReason::LinkOnTheWay, "link", "a folder the update goes through is a link, junction or mount point"},
      {UpdateReason::UnsafeAppliedName, "unsafe-applied-name", "the list applied last names an unsafe file"},
      {UpdateReason::SourceUnreadable, "unreadable", "a release file cannot be read"},
      {UpdateReason::SourceTooLarge, "oversized", "a release file holds more bytes than its row says"},
      {UpdateReason::Mismatch, "mismatch", "a release file has not the row's size and digest, also when fetched again"},
      {UpdateReason::NoSpace, "no-space", "the disk is full (or the user's quota used up)"},
      {UpdateReason::PermissionDenied, "permission-denied", "the system denied a write, a rename or a removal"},
      {UpdateReason::InUse, "in-use", "a program holds a file the update must replace"},
      {UpdateReason::WriteFailed, "write-failed", "a file could not be written, moved or removed for another reason"},
      {UpdateReason::NotTheRelease, "not-the-release", "--adopt: a file of the folder is not the list's"},
  };
  return reasons;
}

// The enumerator's value is the row number, with no bounds check: Expired is 14 and row 14 holds
// "expired". An enumerator added without its row would shift the codes after it and send the last
// one past the end.
std::string_view ReasonCode(UpdateReason reason) { return UpdateReasons()[static_cast<size_t>(reason)].code; }

UpdateReason ReasonOf(SignatureRefusal refusal) {
  switch (refusal) {
    case SignatureRefusal::KeyUnusable: return UpdateReason::KeyUnusable;
    case SignatureRefusal::BadSignature: return UpdateReason::BadSignature;
    case SignatureRefusal::Expired: return UpdateReason::Expired;
    case SignatureRefusal::BelowFloor: return UpdateReason::BelowFloor;
  }
  // Reached only by a value outside the enum, which still counts as a refusal.
  return UpdateReason::BadSignature;
}

UpdateReason ReasonOf(RefusalReason refusal) {
  switch (refusal) {
    case RefusalReason::UnsafeName: return UpdateReason::UnsafeName;
    case RefusalReason::StateFolder: return UpdateReason::StateFolderName;
    case RefusalReason::ShortName: return UpdateReason::ShortName;
    case RefusalReason::SameWindowsFile: return UpdateReason::SameWindowsFile;
    case RefusalReason::BadDigest: return UpdateReason::BadDigest;
    case RefusalReason::BadSize: return UpdateReason::BadSize;
  }
  return UpdateReason::UnsafeName;
}

UpdateReason ReasonOf(FolderProblemKind problem) {
  switch (problem) {
    case FolderProblemKind::LinkOnTheWay: return UpdateReason::LinkOnTheWay;
    case FolderProblemKind::UnsafeAppliedName: return UpdateReason::UnsafeAppliedName;
    // Shares its code with the refusal of a row, so "short-name" can come from the list or from
    // the folder.
    case FolderProblemKind::ShortNameAlias: return UpdateReason::ShortName;
  }
  return UpdateReason::LinkOnTheWay;
}

UpdateReason ReasonOf(const StageFailure& failure) {
  switch (failure.problem) {
    case StageProblem::Unreadable: return UpdateReason::SourceUnreadable;
    // Becomes "oversized", for a release file; "too-large" is kept for the list and its signature.
    case StageProblem::TooLarge: return UpdateReason::SourceTooLarge;
    case StageProblem::Mismatch: return UpdateReason::Mismatch;
    // The one staging problem whose system code decides the reason. Passing false for pathExists
    // keeps a denied write from counting as a file in use merely because a file is there.
    case StageProblem::WriteFailed: return ReasonOfChange(failure.systemError, false);
    case StageProblem::DownloadFailed: return UpdateReason::DownloadFailed;
  }
  return UpdateReason::WriteFailed;
}

// The order matters where one code fits two tests. On Windows a denial on an existing file counts
// as in use, so that test must precede the one for denials: the same code gives InUse when
// pathExists is true and PermissionDenied when it is false.
UpdateReason ReasonOfChange(int systemError, bool pathExists) {
  if (systemError == kLinkOnTheWay) return UpdateReason::LinkOnTheWay;
  if (IsNoSpaceError(systemError)) return UpdateReason::NoSpace;
  if (IsInUseError(systemError, pathExists)) return UpdateReason::InUse;
  if (IsDeniedError(systemError)) return UpdateReason::PermissionDenied;
  return UpdateReason::WriteFailed;
}

std::string StatePathText(const StateFolder& state, const std::string& path) {
  const std::pair<std::string, const char*> named[] = {
      {state.Journal(), "the journal "},
      {state.AppliedList(), "the applied list "},
      {state.AppliedSignature(), "the applied list's signature "},
      {state.Trust(), "the trust file "},
      {state.Staging(), "the staging folder "},
      {state.Partial(), "the folder of partial downloads "},
      {state.Backup(), "the backup folder "},
      {state.path, "the state folder "},
  };
  for (const auto& [statePath, what] : named) {
    // Only an exact match gets the description. A file inside the staging folder, or the same path
    // spelled another way, is shown as a bare path.
    if (path == statePath) return what + ShownText(path);
  }
  return ShownText(path);
}

// Picks one of three endings: the link text, the names of the holders, or the system's words, with
// the question added if the file may be in use. Known holders replace the system's words
// altogether.
std::string ChangeFailureReason(int systemError, bool pathExists, const std::vector<std::string>& holders) {
  if (systemError == kLinkOnTheWay) return ": a folder on its way is a link, which an update never writes through";
  // Code 0 stands for an unknown cause and is treated as possible use, so with no holders the text
  // is just " (is a program using it?)".
  const bool inUse = systemError == 0 || IsInUseError(systemError, pathExists);
  if (inUse && !holders.empty()) {
    std::string text = ": it is in use by ";
    // The separator goes before each name but the first, so holders A and B give ": it is in use
    // by A, B".
    for (size_t i = 0; i < holders.size(); ++i) text += (i ? ", " : "") + ShownText(holders[i]);
    return text;
  }
  // With code 0 there is nothing to ask the system about, so the reason stays empty and no colon
  // is written.
  const std::string reason = systemError ? ": " + SystemErrorText(systemError) : std::string();
  return inUse ? reason + " (is a program using it?)" : reason;
}

std::string FailedChangeText(std::string_view verb, const StateFolder& state, const std::string& path,
                             int systemError) {
  // Looked up once, after the failure, and used both for the choice to ask and for the wording, so
  // the two cannot disagree about the path.
  const bool exists = PathExists(path);
  // The same condition as inUse in ChangeFailureReason, and the two must change together. If this
  // one were narrower, holders would go unnamed; if wider, they would be looked up and then
  // dropped. A full disk, for one, skips the lookup.
  const bool askHolders = systemError == 0 || IsInUseError(systemError, exists);
  return std::string(verb) + ' ' + StatePathText(state, path) +
         ChangeFailureReason(systemError, exists, askHolders ? ProgramsHoldingFile(path) : std::vector<std::string>());
}

}  // namespace tarvelo::cli
