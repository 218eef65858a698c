/*
 * Brings an install folder to the release a list describes or, with --adopt, records that the
 * folder already holds it. RunUpdateCommand works in a fixed order: check the folder and the
 * updater's state, take the lock, recover an interrupted run, read the list and check its
 * signature, then call RunUpdate or AdoptRelease. ReadUpdateList fills the UpdateRequest that both
 * of them work from. Steps that fail give an UpdateProblem, whose outcome decides the exit status,
 * and Finish turns it into the message on stderr and the result on stdout.
 */
#include <ctime>
#include <optional>
#include <ostream>

#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "cli/command_line.h"
#include "cli/command_usage.h"
#include "cli/console_scan_report.h"
#include "cli/install_trust.h"
#include "cli/json_output.h"
#include "cli/pipeline_options.h"
#include "cli/terminal_text.h"
#include "cli/update_location.h"
#include "cli/update_reasons.h"
#include "cli/update_signature.h"
#include "common/file_system.h"
#include "common/system_error.h"
#include "common/text.h"
#include "listfile/list_formats.h"
#include "update/durable_files.h"
#include "update/adopt_release.h"
#include "update/file_changes.h"
#include "update/file_holders.h"
#include "update/folder_lock.h"
#include "update/install_state.h"
#include "update/run_update.h"
#include "update/switch_release.h"

namespace tarvelo::cli {
namespace {

// The digest cache is the updater's own: one missing or out of date is simply made again,
// which is nothing to tell the user of a program being updated.
class UpdateScanReport : public ConsoleScanReport {
 public:
  using ConsoleScanReport::ConsoleScanReport;
  void CacheNotRead(CacheState) override {}
};

// Once ParseUpdateArguments returns true, folders[0] and *list are used below without another
// check. base stays unset when --from is not given, and RunUpdateCommand then derives it from the
// list's location.
struct UpdateOptions {
  std::vector<std::string> folders;
  std::optional<std::string> list;
  std::optional<std::string> base;
  std::vector<std::string> publicKeys;
  int jobs = DefaultDigestJobs();
  bool allowUnsigned = false;  // a list without a signature where a signed one was applied before
  bool adopt = false;          // record the list as applied to the folder as it is
  bool json = false;
  bool quiet = false;
};

bool ParseUpdateArguments(const std::vector<std::string>& args, UpdateOptions& options, std::ostream& err) {
  const CommandSyntax syntax{"update",
                             kUpdateUsage,
                             {ValueOption("--list", options.list), ValueOption("--from", options.base),
                              RepeatedPathOption("--pub", options.publicKeys),
                              FlagOption("--allow-unsigned", options.allowUnsigned), FlagOption("--adopt", options.adopt),
                              JobsOption(options.jobs), FlagOption("--json", options.json),
                              FlagOption("--quiet", options.quiet)}};
  if (!ParseCommandLine(args, syntax, options.folders, err)) return false;
  std::string problem = PositionalsProblem(options.folders, {"INSTALL_DIR"});
  if (problem.empty() && !options.list) problem = "missing --list LOCATION";
  if (!problem.empty()) {
    ReportUsageError(err, "update", problem, kUpdateUsage);
    return false;
  }
  // With a key given, ReadUpdateList always demands a signature and never looks at allowUnsigned,
  // so the flag would be ignored without a word.
  if (options.allowUnsigned && !options.publicKeys.empty()) {
    err << "tarvelo-cli update: --pub demands a signature and --allow-unsigned accepts a list without one: give one\n";
    return false;
  }
  // A URL keeps its slashes; a path is taken as NativePath makes it.
  for (std::optional<std::string>* location : {&options.list, &options.base}) {
    // The loop goes over pointers to change the options in place. An option not given stays unset,
    // which the fallback for base relies on.
    if (*location && !IsHttpUrl(**location)) *location = NativePath(**location);
  }
  return true;
}

// The names come from the list, so they are escaped before they enter the message. otherName is
// used only for SameWindowsFile, the one refusal that concerns two rows, such as "Readme.txt" and
// "README.TXT".
std::string RefusalText(const ListRefusal& refusal) {
  const std::string name = ShownText(refusal.name);
  switch (refusal.reason) {
    case RefusalReason::UnsafeName: return "the list names " + name + ", which is not a safe name inside a folder";
    case RefusalReason::StateFolder: return "the list names " + name + ", inside the updater's own state folder";
    case RefusalReason::ShortName:
      return "the list names " + name + ", shaped as a Windows short name that may be another file's";
    case RefusalReason::SameWindowsFile:
      return "the list names " + ShownText(refusal.otherName) + " and " + name + ", one file on Windows";
    case RefusalReason::BadDigest: return "the list gives " + name + " no digest of 32 hex digits to check it with";
    case RefusalReason::BadSize: return "the list gives " + name + " a negative size";
  }
  return "";
}

std::string FolderProblemText(const FolderProblem& problem) {
  switch (problem.kind) {
    case FolderProblemKind::LinkOnTheWay:
      return ShownText(problem.path) + " is a link (or a junction or mount point); an update never writes through one";
    case FolderProblemKind::UnsafeAppliedName:
      return "the list applied last names " + ShownText(problem.path) +
             ", which is not a safe name inside the folder: the state folder was changed by someone else";
    case FolderProblemKind::ShortNameAlias:
      // An empty longName means the file behind the short name could not be found out, so the
      // message says that much, with the system's reason when there is one.
      if (problem.longName.empty()) {
        return "cannot tell which file " + ShownText(problem.path) + " is" +
               (problem.systemError ? ": " + SystemErrorText(problem.systemError) : std::string());
      }
      return ShownText(problem.path) + " is the short name of " + ShownText(problem.longName) +
             "; an update writes a file only under its own name";
  }
  return "";
}

// The state folder is the updater's own: a link in it would carry its writes and
// removals elsewhere.
std::string UntrustedStateText(const std::string& entry) {
  return "the updater's state " + ShownText(entry) +
         " is a link or not what the updater made; remove it (the folder's files are not touched) and run again";
}

std::string StageFailureText(const StageFailure& failure, const HttpLimits& limits, const StateFolder& state) {
  // reason is empty when systemError is 0, so the messages that append it end cleanly without a
  // system error.
  const std::string path = ShownText(failure.path);
  const std::string reason = failure.systemError ? ": " + SystemErrorText(failure.systemError) : std::string();
  switch (failure.problem) {
    case StageProblem::Unreadable: return "cannot read " + path + reason;
    case StageProblem::TooLarge: return path + " holds more bytes than the list says; refused";
    case StageProblem::Mismatch: return path + " does not have the list's size and digest, also when fetched again";
    // The raw path goes to StatePathText here, as this failure is about a file the updater writes
    // for itself; the other cases name it through ShownText.
    case StageProblem::WriteFailed: return "cannot write " + StatePathText(state, failure.path) + reason;
    case StageProblem::DownloadFailed: return "cannot download " + path + ": " + HttpProblemText(failure.http, limits);
  }
  return "";
}

// Says what a recovery did; the problem when the run cannot go on.
std::optional<UpdateProblem> RecoveryProblem(const RecoveryResult& recovery, const UpdateOptions& options,
                                             const StateFolder& state, std::ostream& err) {
  const std::string& folder = options.folders[0];
  // nullopt lets the run go on to the new list. That holds for an earlier update finished or
  // undone as much as for no earlier one: in each case the folder is whole again.
  switch (recovery.outcome) {
    case RecoveryOutcome::Nothing: return std::nullopt;
    case RecoveryOutcome::FinishedForward:
      if (!options.quiet) err << "tarvelo-cli update: finished the update an earlier run left in " << folder << '\n';
      return std::nullopt;
    case RecoveryOutcome::RolledBack:
      if (!options.quiet) err << "tarvelo-cli update: undid the update an earlier run left in " << folder << '\n';
      return std::nullopt;
    // Without its journal an interrupted update can be neither finished nor undone, so the run
    // stops here instead of laying a new update over files in an unknown state.
    case RecoveryOutcome::Unreadable: {
      const std::string reason = recovery.systemError ? ": " + SystemErrorText(recovery.systemError) : std::string();
      return UpdateProblem{UpdateOutcome::Stuck, UpdateReason::JournalUnreadable,
                           "the journal " + recovery.failedPath + " of an earlier run cannot be read" + reason +
                               "; the folder was left as it is"};
    }
    case RecoveryOutcome::Stuck:
      // The reason is worked out from the system error together with whether the failed path
      // exists at this moment.
      return UpdateProblem{UpdateOutcome::Stuck,
                           ReasonOfChange(recovery.systemError, PathExists(recovery.failedPath)),
                           "cannot finish or undo the update an earlier run left: " +
                               FailedChangeText("move", state, recovery.failedPath, recovery.systemError) +
                               "; run update again"};
  }
  return std::nullopt;
}

// A note for each work folder that would not go: it is never used again, since a
// backup left by one run must never be taken for another's.
void ReportLeftovers(const std::vector<std::string>& leftovers, std::ostream& err) {
  for (const std::string& leftover : leftovers) {
    err << "tarvelo-cli update: a work folder that could not be removed was moved aside to " << ShownText(leftover)
        << "; no run uses it again, so its files are never taken for another run's (remove it once nothing holds "
           "them)\n";
  }
}

// What stdout shows: the counts, or with --json the document every outcome writes.
void PrintResult(const UpdateResult& result, const std::optional<UpdateProblem>& problem,
                 const std::vector<std::string>& leftovers, bool json, std::ostream& out) {
  // A problem's outcome goes before the result's: a run that stopped early passes a default
  // UpdateResult, which says nothing of why it stopped. Finish picks the exit status by the same
  // rule, so the two agree.
  const UpdateOutcome outcome = problem ? problem->outcome : result.outcome;
  if (json) {
    JsonValue document;
    document["outcome"] = std::string(OutcomeWord(outcome));
    document["updated"] = result.fetched;
    document["moved"] = result.moved;
    document["removed"] = result.removed;
    document["bytes_downloaded"] = result.bytesFetched;
    // Set to null first, so the key is in the document for every outcome and a script can read it
    // without testing for it.
    document["reason"] = nullptr;
    if (problem) {
      document["reason"] = {{"code", std::string(ReasonCode(problem->reason))}, {"message", problem->message}};
    }
    document["leftovers"] = leftovers;
    out << JsonText(document);
  } else if (outcome == UpdateOutcome::UpToDate) {
    // Without --json the other outcomes print nothing on stdout; their message has gone to stderr
    // through Finish.
    out << "up to date\n";
  } else if (outcome == UpdateOutcome::Updated) {
    out << "updated " << result.fetched << ", moved " << result.moved << ", removed " << result.removed << ", "
        << result.bytesFetched << " bytes downloaded\n";
  }
}

// The whole of a list or signature, from a folder or a URL, up to its bound (a list is
// read whole to check its signature over the very bytes applied); the problem when it
// cannot be had.
std::optional<UpdateProblem> ReadLocation(const std::string& location, const std::string& what, const WholeRead& read,
                                          const HttpLimits& limits, std::string& bytes) {
  // On success bytes holds the content, whichever way it came. Both ways are bounded by read, so
  // neither an endless download nor a huge file is taken in whole.
  if (IsHttpUrl(location)) {
    std::optional<FetchProblem> problem = FetchWhole(location, read, limits, bytes);
    if (!problem) return std::nullopt;
    // A fetch marked refused ends as Refused, any other failed fetch as NotStaged, so the outcome
    // tells the two apart while the reason code is DownloadFailed for both.
    return UpdateProblem{problem->refused ? UpdateOutcome::Refused : UpdateOutcome::NotStaged,
                         UpdateReason::DownloadFailed, "cannot read " + what + location + ": " + problem->reason};
  }
  switch (ReadWholeFileUpTo(location, read.maxBytes, bytes)) {
    case BoundedRead::Read: return std::nullopt;
    // Leaves the switch for the shared return below it, where the system's reason for the failure
    // is put into words.
    case BoundedRead::Unreadable: break;
    case BoundedRead::TooLarge:
      return UpdateProblem{UpdateOutcome::Refused, UpdateReason::TooLarge, location + " is " + TooLargeText(read)};
  }
  // what is empty for the list itself, which gets the plain message, and "the signature " for a
  // signature, so the user can tell which of the two could not be read.
  return UpdateProblem{UpdateOutcome::Refused, UpdateReason::ListUnreadable,
                       what.empty() ? OpenProblem(location)
                                    : "cannot read " + what + location + ": " + OpenReason(location)};
}

// The list's bytes and rows, its signature's text when keys demand one, and the trust the
// install holds after it. The problem when the list cannot be used.
std::optional<UpdateProblem> ReadUpdateList(const UpdateOptions& options, const StateFolder& state,
                                            UpdateRequest& request, InstallStateRead& installed) {
  // The recorded trust is read before anything is fetched. If it cannot be read the run stops,
  // since taking it as empty would forget that a signed list was applied and which version floor
  // holds.
  const InstallTrustRead trust = ReadInstallTrust(state);
  if (!trust.problem.empty()) {
    return UpdateProblem{UpdateOutcome::Unfit, UpdateReason::TrustUnreadable, trust.problem + "; nothing was changed"};
  }
  // Once a signed list was applied, a run without keys is turned away here, before any download. A
  // folder that never had a signed list passes without --allow-unsigned.
  if (options.publicKeys.empty() && trust.trust.signedListApplied && !options.allowUnsigned) {
    return UpdateProblem{UpdateOutcome::Refused, UpdateReason::Unsigned,
                         options.folders[0] + " applied a signed list before; give --pub KEY, or "
                         "--allow-unsigned to accept an unsigned list (a downgrade of trust); nothing was changed"};
  }
  const std::string& list = *options.list;
  if (std::optional<UpdateProblem> problem = ReadLocation(list, "", kListRead, request.http, request.listBytes)) {
    return problem;
  }
  installed.NewListRead(request.listBytes);
  // The format is told from the bytes, not from the file's name. Rows are parsed before the
  // signature is checked, but RunUpdateCommand uses the request only when this function returns
  // nullopt, so rows of a list that fails the check go nowhere.
  if (std::optional<ListReadError> error = ParseListBytes(request.listBytes, ListFormatOfBytes(request.listBytes),
                                                          request.rows, ListDocuments::UpdateListsOnly)) {
    return UpdateProblem{UpdateOutcome::Refused, UpdateReason::NotAList, ListReadProblem(*error, list)};
  }
  if (options.publicKeys.empty()) {
    // Without keys the trust goes into the request as it was read: an unsigned list neither raises
    // the version floor nor clears the record of a signed one.
    request.trustBytes = TrustFileBytes(trust.trust);
    return std::nullopt;
  }
  // The empty text is filled by ReadLocation below, before UpdateSignatureProblem looks at check.
  // The floor from the recorded trust and the current time go along for the checks of version and
  // expiry.
  UpdateSignatureCheck check{list,        request.listBytes, "", list + ".minisig", options.publicKeys,
                             trust.trust.floor, static_cast<int64_t>(std::time(nullptr))};
  if (std::optional<UpdateProblem> problem =
          ReadLocation(check.signatureName, "the signature ", kSignatureRead, request.http, check.signatureText)) {
    return problem;
  }
  uint64_t version = 0;
  // version has a meaning only when no problem comes back. TrustAfter then works it into the trust
  // that the request carries.
  if (std::optional<SignatureProblem> problem = UpdateSignatureProblem(check, version)) {
    return UpdateProblem{UpdateOutcome::Refused, ReasonOf(problem->refusal), problem->text + "; nothing was changed"};
  }
  // Set only after the check has passed, so a request never carries a signature that was refused.
  request.signatureBytes = check.signatureText;
  request.trustBytes = TrustFileBytes(TrustAfter(trust.trust, version));
  return std::nullopt;
}

// Why a run did not update; none when it did or the folder was up to date.
std::optional<UpdateProblem> ProblemOf(const UpdateResult& result, const HttpLimits& limits,
                                       const StateFolder& state) {
  // A lambda and not a value, because it looks at the disk: it runs only for the outcomes below
  // that have a failed path to look at.
  const auto changeReason = [&] { return ReasonOfChange(result.systemError, PathExists(result.failedPath)); };
  // The updater's own files are written; the folder's are replaced.
  const bool ownFile = result.failedPath.starts_with(state.path + kPathSeparator);
  // ownFile above compares with a separator appended, so a neighbour whose name merely begins like
  // the state folder's does not match: with a state folder "app/st", "app/st/x" is the updater's
  // own and "app/stuff/x" is not.
  switch (result.outcome) {
    case UpdateOutcome::Updated:
    case UpdateOutcome::UpToDate: return std::nullopt;
    // This case and the next two read folderProblem, refusal and stageFailure without a test.
    // RunUpdate and AdoptRelease must therefore set the record that belongs to the outcome they
    // return.
    case UpdateOutcome::Unfit:
      return UpdateProblem{result.outcome, ReasonOf(result.folderProblem->kind),
                           FolderProblemText(*result.folderProblem) + "; nothing was changed"};
    case UpdateOutcome::Refused:
      return UpdateProblem{result.outcome, ReasonOf(result.refusal->reason),
                           RefusalText(*result.refusal) + "; the list is refused and nothing was changed"};
    case UpdateOutcome::NotStaged:
      return UpdateProblem{result.outcome, ReasonOf(*result.stageFailure),
                           StageFailureText(*result.stageFailure, limits, state) + "; nothing was changed"};
    case UpdateOutcome::RolledBack:
      return UpdateProblem{result.outcome, changeReason(),
                           "cannot " + FailedChangeText(ownFile ? "write" : "replace", state, result.failedPath,
                                                        result.systemError) +
                               "; every file is back as it was"};
    case UpdateOutcome::Stuck:
      // Only the journal's removal is left when every file is in place.
      if (result.failedPath == state.Journal()) {
        // The new files are all in place here, so the message asks only for another run and does
        // not speak of old files to put back.
        return UpdateProblem{result.outcome, changeReason(),
                             "cannot " + FailedChangeText("remove", state, result.failedPath, result.systemError) +
                                 "; run update again to finish it"};
      }
      // The folder may hold old and new files side by side now. The next run settles that in
      // RecoverInterruptedSwitch, before it reads any list.
      return UpdateProblem{result.outcome, changeReason(),
                           "cannot " + FailedChangeText("replace", state, result.failedPath, result.systemError) +
                               ", nor put every old file back; run update again to finish or undo it"};
  }
  return std::nullopt;
}

// Every run ends here: the notes and the problem on stderr, the result on stdout; the
// exit status.
int Finish(const std::optional<UpdateProblem>& problem, const UpdateResult& result,
           const std::vector<std::string>& leftovers, const UpdateOptions& options, CliContext& context) {
  // --quiet drops these notes but not the problem below. With --json the leftovers are in the
  // document either way.
  if (!options.quiet) ReportLeftovers(leftovers, context.err);
  if (problem) ReportProblem(context.err, "update", problem->message);
  PrintResult(result, problem, leftovers, options.json, context.out);
  return OutcomeStatus(problem ? problem->outcome : result.outcome);
}

// For runs that end before recovery, when there are no counts and no leftovers to tell of yet.
int Finish(const UpdateProblem& problem, const UpdateOptions& options, CliContext& context) {
  return Finish(problem, UpdateResult{}, {}, options, context);
}

std::string DifferenceText(const DifferingFile& file) {
  const std::string path = ShownText(file.path);
  switch (file.difference) {
    case FileDifference::Missing: return path + " is missing";
    case FileDifference::NotAFile: return path + " is not a file";
    case FileDifference::Unreadable: return "cannot read " + path + ": " + SystemErrorText(file.systemError);
    case FileDifference::Different: return path + " does not have the list's size and digest";
  }
  return "";
}

// --adopt: the folder recorded as holding the list's release, or the first file that says
// it does not.
int ReportAdoption(const AdoptResult& adopted, size_t files, const HttpLimits& limits, const StateFolder& state,
                   const UpdateOptions& options, CliContext& context) {
  // A folder that differs is an answer and not a failed update, so it gets its own outcome word
  // and a document with the path, without the counts PrintResult writes.
  if (adopted.differs) {
    const std::string message =
        DifferenceText(*adopted.differs) + "; the folder is not the list's release, nothing was recorded or changed";
    ReportProblem(context.err, "update", message);
    if (options.json) {
      JsonValue document;
      document["outcome"] = std::string(kDiffersWord);
      // The path goes in as it is, for a script to use, since JSON does its own escaping; the
      // message beside it holds the form made by ShownText.
      document["path"] = adopted.differs->path;
      document["reason"] = {{"code", std::string(ReasonCode(UpdateReason::NotTheRelease))}, {"message", message}};
      context.out << JsonText(document);
    }
    return kExitFailure;
  }
  const UpdateResult& result = adopted.update;
  // UpToDate is what a successful adoption gives. Any other outcome is reported like that of a
  // normal update, with the same messages, document and exit status.
  if (result.outcome != UpdateOutcome::UpToDate) {
    return Finish(ProblemOf(result, limits, state), result, result.leftovers, options, context);
  }
  if (options.json) {
    JsonValue document;
    document["outcome"] = std::string(kAdoptedWord);
    document["files"] = files;
    context.out << JsonText(document);
  } else {
    context.out << "adopted " << files << " files as the list's release\n";
  }
  return kExitOk;
}

}  // namespace

int RunUpdateCommand(const std::vector<std::string>& args, CliContext& context) {
  UpdateOptions options;
  if (!ParseUpdateArguments(args, options, context.err)) return kExitUsage;
  const std::string& folder = options.folders[0];
  // Tested before anything is written, so a mistyped folder does not get a state folder made
  // inside or for it.
  if (!IsDirectory(folder)) {
    return Finish({UpdateOutcome::Refused, UpdateReason::NoFolder,
                   PathExists(folder) ? folder + " is not a folder" : OpenProblem(folder)},
                  options, context);
  }
  StartCountingFileChanges();
  // Set up ahead of ChangeMakeFolder below, so that the state folder is already made under it.
  ContainChangesIn(folder);
  const StateFolder state = StateFolderOf(folder);
  // Must come before the state folder is made, locked or read for recovery, as each of those steps
  // goes through paths this check looks at.
  if (std::optional<std::string> entry = UntrustedStateEntry(state)) {
    return Finish(
        {UpdateOutcome::Unfit, UpdateReason::UntrustedState, UntrustedStateText(*entry) + "; nothing was changed"},
        options, context);
  }
  // A first update finds no state folder and makes it. It has to exist before the lock is taken,
  // because the lock file's place comes from the same state. The false says that nothing is at the
  // path, where other calls ask PathExists.
  if (!IsDirectory(state.path) && !ChangeMakeFolder(state.path)) {
    return Finish({UpdateOutcome::NotStaged, ReasonOfChange(LastChangeError(), false),
                   "cannot make the state folder " + state.path + ": " + SystemErrorText(LastChangeError())},
                  options, context);
  }
  // Declared outside the switch so that it lives to the end of the function and covers the
  // recovery, the reading of the trust and the update itself.
  FolderLock lock;
  switch (lock.Take(state.Lock())) {
    case LockResult::Taken: break;
    case LockResult::HeldByAnother:
      return Finish({UpdateOutcome::Refused, UpdateReason::Locked,
                     "another update of " + folder + " is running (it holds " + state.Lock() +
                         "); try again when it has ended"},
                    options, context);
    case LockResult::Failed:
      return Finish({UpdateOutcome::NotStaged, UpdateReason::LockFailed,
                     "cannot lock " + state.Lock() + ": " + SystemErrorText(lock.LastError())},
                    options, context);
  }
  // Only under the lock is a journal found here surely an ended run's and not that of an update
  // still at work. It also comes before the list is read, so the new update starts from a folder
  // that is wholly the old release or wholly the new one.
  const RecoveryResult recovery = RecoverInterruptedSwitch(state);
  std::vector<std::string> leftovers = recovery.leftovers;
  if (std::optional<UpdateProblem> problem = RecoveryProblem(recovery, options, state, context.err)) {
    return Finish(problem, UpdateResult{}, leftovers, options, context);
  }

  const std::string& list = *options.list;
  // Without --from the files are taken from the folder that holds the list: for "rel/files.md5"
  // that is rel, and for a URL the part UrlFolder gives.
  const std::string base = options.base.value_or(
      IsHttpUrl(list) ? UrlFolder(list) : ParentFolder(list, kPathSeparators, FolderEnd::Separator));
  // ReadUpdateList fills in the list's bytes and rows, the signature and the trust; countBytes is
  // set once the report exists and can say whether it draws.
  UpdateRequest request{state, {}, "", std::nullopt, base, HttpLimitsFromEnvironment(), options.jobs, false, std::nullopt};
  // The folder's own state is read while the list is fetched.
  InstallStateRead installed(state);
  if (std::optional<UpdateProblem> problem = ReadUpdateList(options, state, request, installed)) {
    return Finish(problem, UpdateResult{}, leftovers, options, context);
  }
  const std::optional<std::string> cacheFile = state.DigestCache();
  UpdateScanReport digesting("update", cacheFile, options.quiet, context);
  // Counting bytes serves the progress line, so it is asked for only when one is drawn.
  request.countBytes = digesting.DrawsProgress();
  if (options.adopt) {
    // Both values are copied out before request is moved into AdoptRelease; ReportAdoption needs
    // them afterwards, when request must no longer be read.
    const HttpLimits limits = request.http;
    const size_t files = request.rows.size();
    AdoptResult adopted = AdoptRelease(std::move(request), installed.Take(), digesting);
    // The progress line has to go before anything else is printed, or the message would land on
    // the same terminal line.
    digesting.EraseProgress();
    return ReportAdoption(adopted, files, limits, state, options, context);
  }
  // Taken before RunUpdate because appliedIsNew decides whether listBytes can go. Swapping with a
  // temporary string hands the memory back, which clear() does not promise.
  InstallState applied = installed.Take();
  // The applied list already holds these bytes, so nothing stages them: a list of a
  // million rows is not kept through the run for nothing.
  if (applied.appliedIsNew) std::string().swap(request.listBytes);
  // request is passed without a move, unlike for AdoptRelease, since its http limits are still
  // read for the message below.
  UpdateResult result = RunUpdate(request, std::move(applied), digesting);
  digesting.EraseProgress();
  // What the recovery left comes first and this run's own follows, so that Finish reports both in
  // one list.
  leftovers.insert(leftovers.end(), result.leftovers.begin(), result.leftovers.end());
  return Finish(ProblemOf(result, request.http, state), result, leftovers, options, context);
}

}  // namespace tarvelo::cli
