// How `update` ends, in words a script can rely on: every outcome word and every reason
// code of its --json document is defined here once, and the README lists them all. Also
// the words for a change the switch could not make, which must say the system's reason.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/update_signature.h"
#include "update/list_refusal.h"
#include "update/run_update.h"
#include "update/staging.h"
#include "update/state_folder.h"

namespace tarvelo::cli {

// The word of an outcome ("updated", "rolled back") and the exit status it ends with.
std::string_view OutcomeWord(UpdateOutcome outcome);
int OutcomeStatus(UpdateOutcome outcome);
// --adopt's own: the folder recorded as the list's release (0), or not it (1).
inline constexpr std::string_view kAdoptedWord = "adopted";
inline constexpr std::string_view kDiffersWord = "differs";

// Why a run did not update.
enum class UpdateReason {
  NoFolder,
  Locked,
  LockFailed,
  StateUnwritable,
  UntrustedState,
  TrustUnreadable,
  JournalUnreadable,
  ListUnreadable,
  NotAList,
  TooLarge,
  DownloadFailed,
  Unsigned,
  KeyUnusable,
  BadSignature,
  Expired,
  BelowFloor,
  UnsafeName,
  StateFolderName,
  ShortName,
  SameWindowsFile,
  BadDigest,
  BadSize,
  LinkOnTheWay,
  UnsafeAppliedName,
  SourceUnreadable,
  SourceTooLarge,
  Mismatch,
  NoSpace,
  PermissionDenied,
  InUse,
  WriteFailed,
  NotTheRelease,
};

struct UpdateReasonInfo {
  UpdateReason reason;
  std::string_view code;     // the stable word: "no-space"
  std::string_view meaning;  // for the README's table
};

// Every reason, in the enum's order.
const std::vector<UpdateReasonInfo>& UpdateReasons();
std::string_view ReasonCode(UpdateReason reason);

UpdateReason ReasonOf(SignatureRefusal refusal);
UpdateReason ReasonOf(RefusalReason refusal);
UpdateReason ReasonOf(FolderProblemKind problem);
UpdateReason ReasonOf(const StageFailure& failure);
// A change that failed with the system's code: a full disk, a denial, a file in use.
UpdateReason ReasonOfChange(int systemError, bool pathExists);

// Why an update stopped: the outcome it reports, a reason and the message stderr shows
// (after "tarvelo-cli update: "), which --json repeats.
struct UpdateProblem {
  UpdateOutcome outcome;
  UpdateReason reason;
  std::string message;
};

// A path as messages show it: the updater's own files by what they are ("the journal
// PATH"), any other as it is.
std::string StatePathText(const StateFolder& state, const std::string& path);

// "replace PATH: why" (after "cannot "), the updater's own files named by what they are:
// "write the journal PATH: No space left on device". Asks the system who holds a file
// in use.
std::string FailedChangeText(std::string_view verb, const StateFolder& state, const std::string& path,
                             int systemError);

// What follows "cannot replace PATH" for a change that failed with the system's code:
// ": No space left on device"; for a file in use the programs holding it where the
// system tells (": it is in use by App (process 4242)"), else the system's words and
// " (is a program using it?)", which is also all that is said for an unknown code.
std::string ChangeFailureReason(int systemError, bool pathExists, const std::vector<std::string>& holders);

// Whether the system's code says another program has the file open or locked. On
// Windows a denied access to a file that exists is one: a running program or a
// scanner holding it, or a read-only file.
bool IsInUseError(int systemError, bool pathExists);
bool IsNoSpaceError(int systemError);
bool IsDeniedError(int systemError);

}  // namespace tarvelo::cli
