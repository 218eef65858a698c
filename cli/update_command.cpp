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
  if (options.folders.size() != 1 || !options.list) {
    err << kUpdateUsage;
    return false;
  }
  if (options.allowUnsigned && !options.publicKeys.empty()) {
    err << "tarvelo-cli update: --pub demands a signature and --allow-unsigned accepts a list without one: give one\n";
    return false;
  }
  // A URL keeps its slashes; a path is taken as NativePath makes it.
  for (std::optional<std::string>* location : {&options.list, &options.base}) {
    if (*location && !IsHttpUrl(**location)) *location = NativePath(**location);
  }
  return true;
}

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
  }
  return "";
}

// The state folder is the updater's own: a link in it would carry its writes and
// removals elsewhere.
std::string UntrustedStateText(const std::string& entry) {
  return "the updater's state " + ShownText(entry) +
         " is a link or not what the updater made; remove it (the folder's files are not touched) and run again";
}

std::string StageFailureText(const StageFailure& failure, const HttpLimits& limits) {
  const std::string path = ShownText(failure.path);
  const std::string reason = failure.systemError ? ": " + SystemErrorText(failure.systemError) : std::string();
  switch (failure.problem) {
    case StageProblem::Unreadable: return "cannot read " + path + reason;
    case StageProblem::TooLarge: return path + " holds more bytes than the list says; refused";
    case StageProblem::Mismatch: return path + " does not have the list's size and digest, also when fetched again";
    case StageProblem::WriteFailed: return "cannot write " + path + reason;
    case StageProblem::DownloadFailed: return "cannot download " + path + ": " + HttpProblemText(failure.http, limits);
  }
  return "";
}

// Says what a recovery did; false when the run cannot go on.
bool ReportRecovery(const RecoveryResult& recovery, const UpdateOptions& options, std::ostream& err) {
  const std::string& folder = options.folders[0];
  switch (recovery.outcome) {
    case RecoveryOutcome::Nothing: return true;
    case RecoveryOutcome::FinishedForward:
      if (!options.quiet) err << "tarvelo-cli update: finished the update an earlier run left in " << folder << '\n';
      return true;
    case RecoveryOutcome::RolledBack:
      if (!options.quiet) err << "tarvelo-cli update: undid the update an earlier run left in " << folder << '\n';
      return true;
    case RecoveryOutcome::Unreadable:
      ReportProblem(err, "update", "the journal " + recovery.failedPath +
                                       " of an earlier run cannot be read; the folder was left as it is");
      return false;
    case RecoveryOutcome::Stuck:
      ReportProblem(err, "update", "cannot finish or undo the update an earlier run left: " +
                                       ShownText(recovery.failedPath) + " cannot be moved; run update again");
      return false;
  }
  return false;
}

const char* OutcomeWord(UpdateOutcome outcome) {
  switch (outcome) {
    case UpdateOutcome::Updated: return "updated";
    case UpdateOutcome::UpToDate: return "up to date";
    case UpdateOutcome::Refused: return "refused";
    case UpdateOutcome::Unfit: return "unfit";
    case UpdateOutcome::NotStaged: return "failed";
    case UpdateOutcome::RolledBack: return "rolled back";
    case UpdateOutcome::Stuck: return "interrupted";
  }
  return "";
}

void PrintResult(const UpdateResult& result, bool json, std::ostream& out) {
  if (json) {
    JsonValue document;
    document["outcome"] = OutcomeWord(result.outcome);
    document["updated"] = result.fetched;
    document["moved"] = result.moved;
    document["removed"] = result.removed;
    document["bytes_downloaded"] = result.bytesFetched;
    out << JsonText(document);
  } else if (result.outcome == UpdateOutcome::UpToDate) {
    out << "up to date\n";
  } else if (result.outcome == UpdateOutcome::Updated) {
    out << "updated " << result.fetched << ", moved " << result.moved << ", removed " << result.removed << ", "
        << result.bytesFetched << " bytes downloaded\n";
  }
}

// The whole of a list or signature, from a folder or a URL, up to its bound (a list is
// read whole to check its signature over the very bytes applied); the exit status when
// it cannot be had, after the message.
std::optional<int> ReadLocation(const std::string& location, const std::string& what, const WholeRead& read,
                                const HttpLimits& limits, std::string& bytes, std::ostream& err) {
  if (IsHttpUrl(location)) {
    std::optional<FetchProblem> problem = FetchWhole(location, read, limits, bytes);
    if (!problem) return std::nullopt;
    ReportProblem(err, "update", "cannot read " + what + location + ": " + problem->reason);
    return problem->refused ? kExitUsage : kExitFailure;
  }
  switch (ReadWholeFileUpTo(location, read.maxBytes, bytes)) {
    case BoundedRead::Read: return std::nullopt;
    case BoundedRead::Unreadable:
      ReportProblem(err, "update", what.empty() ? OpenProblem(location)
                                                : "cannot read " + what + location + ": " + OpenReason(location));
      return kExitUsage;
    case BoundedRead::TooLarge: ReportProblem(err, "update", location + " is " + TooLargeText(read)); return kExitUsage;
  }
  return kExitUsage;
}

// The list's bytes and rows, its signature's text when keys demand one, and the trust the
// install holds after it. The exit status when the list cannot be used, after the message.
std::optional<int> ReadUpdateList(const UpdateOptions& options, const StateFolder& state, UpdateRequest& request,
                                  InstallStateRead& installed, std::ostream& err) {
  const InstallTrustRead trust = ReadInstallTrust(state);
  if (!trust.problem.empty()) {
    ReportProblem(err, "update", trust.problem + "; nothing was changed");
    return kExitFailure;
  }
  if (options.publicKeys.empty() && trust.trust.signedListApplied && !options.allowUnsigned) {
    ReportProblem(err, "update", options.folders[0] + " applied a signed list before; give --pub KEY, or "
                                 "--allow-unsigned to accept an unsigned list (a downgrade of trust); nothing was changed");
    return kExitUsage;
  }
  const std::string& list = *options.list;
  if (std::optional<int> status = ReadLocation(list, "", kListRead, request.http, request.listBytes, err)) return status;
  installed.NewListRead(request.listBytes);
  if (std::optional<ListReadError> error = ParseListBytes(request.listBytes, ListFormatOfBytes(request.listBytes),
                                                          request.rows, ListDocuments::UpdateListsOnly)) {
    ReportProblem(err, "update", ListReadProblem(*error, list));
    return kExitUsage;
  }
  if (options.publicKeys.empty()) {
    request.trustBytes = TrustFileBytes(trust.trust);
    return std::nullopt;
  }
  UpdateSignatureCheck check{list,        request.listBytes, "", list + ".minisig", options.publicKeys,
                             trust.trust.floor, static_cast<int64_t>(std::time(nullptr))};
  if (std::optional<int> status =
          ReadLocation(check.signatureName, "the signature ", kSignatureRead, request.http, check.signatureText, err)) {
    return status;
  }
  uint64_t version = 0;
  if (std::string problem = UpdateSignatureProblem(check, version); !problem.empty()) {
    ReportProblem(err, "update", problem + "; nothing was changed");
    return kExitUsage;
  }
  request.signatureBytes = check.signatureText;
  request.trustBytes = TrustFileBytes(TrustAfter(trust.trust, version));
  return std::nullopt;
}

int ExitStatus(UpdateOutcome outcome) {
  switch (outcome) {
    case UpdateOutcome::Updated:
    case UpdateOutcome::UpToDate: return kExitOk;
    case UpdateOutcome::Refused: return kExitUsage;
    case UpdateOutcome::Unfit: return kExitFailure;
    case UpdateOutcome::NotStaged:
    case UpdateOutcome::RolledBack:
    case UpdateOutcome::Stuck: return kExitFailure;
  }
  return kExitFailure;
}

// Who holds the file, where the system can tell, else the likely cause as a question.
std::string HoldersText(const std::string& path) {
  const std::vector<std::string> holders = ProgramsHoldingFile(path);
  if (holders.empty()) return " (is a program using it?)";
  std::string text = ": it is in use by ";
  for (size_t i = 0; i < holders.size(); ++i) text += (i ? ", " : "") + ShownText(holders[i]);
  return text;
}

void ReportFailure(const UpdateResult& result, const HttpLimits& limits, std::ostream& err) {
  switch (result.outcome) {
    case UpdateOutcome::Updated:
    case UpdateOutcome::UpToDate: return;
    case UpdateOutcome::Unfit:
      ReportProblem(err, "update", FolderProblemText(*result.folderProblem) + "; nothing was changed");
      return;
    case UpdateOutcome::Refused:
      ReportProblem(err, "update", RefusalText(*result.refusal) + "; the list is refused and nothing was changed");
      return;
    case UpdateOutcome::NotStaged:
      ReportProblem(err, "update", StageFailureText(*result.stageFailure, limits) + "; nothing was changed");
      return;
    case UpdateOutcome::RolledBack:
      ReportProblem(err, "update", "cannot replace " + ShownText(result.failedPath) + HoldersText(result.failedPath) +
                                       "; every file is back as it was");
      return;
    case UpdateOutcome::Stuck:
      ReportProblem(err, "update", "cannot replace " + ShownText(result.failedPath) +
                                       " nor put every old file back; run update again to finish or undo it");
      return;
  }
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
int ReportAdoption(const AdoptResult& adopted, size_t files, const HttpLimits& limits, const UpdateOptions& options,
                   CliContext& context) {
  if (adopted.differs) {
    ReportProblem(context.err, "update", DifferenceText(*adopted.differs) +
                                             "; the folder is not the list's release, nothing was recorded or changed");
    if (options.json) {
      JsonValue document;
      document["outcome"] = "differs";
      document["path"] = adopted.differs->path;
      context.out << JsonText(document);
    }
    return kExitFailure;
  }
  const UpdateResult& result = adopted.update;
  if (result.outcome != UpdateOutcome::UpToDate) {
    ReportFailure(result, limits, context.err);
    PrintResult(result, options.json, context.out);
    return ExitStatus(result.outcome);
  }
  if (options.json) {
    JsonValue document;
    document["outcome"] = "adopted";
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
  if (!IsDirectory(folder)) {
    ReportProblem(context.err, "update", PathExists(folder) ? folder + " is not a folder" : OpenProblem(folder));
    return kExitUsage;
  }
  StartCountingFileChanges();
  ContainChangesIn(folder);
  const StateFolder state = StateFolderOf(folder);
  if (std::optional<std::string> entry = UntrustedStateEntry(state)) {
    ReportProblem(context.err, "update", UntrustedStateText(*entry) + "; nothing was changed");
    return kExitFailure;
  }
  if (!IsDirectory(state.path) && !ChangeMakeFolder(state.path)) {
    ReportProblem(context.err, "update", "cannot make the state folder " + state.path);
    return kExitFailure;
  }
  FolderLock lock;
  switch (lock.Take(state.Lock())) {
    case LockResult::Taken: break;
    case LockResult::HeldByAnother:
      ReportProblem(context.err, "update", "another update of " + folder + " is running (it holds " +
                                               state.Lock() + "); try again when it has ended");
      return kExitUsage;
    case LockResult::Failed:
      ReportProblem(context.err, "update", "cannot lock " + state.Lock() + ": " + SystemErrorText(lock.LastError()));
      return kExitFailure;
  }
  if (!ReportRecovery(RecoverInterruptedSwitch(state), options, context.err)) return kExitFailure;

  const std::string& list = *options.list;
  const std::string base = options.base.value_or(
      IsHttpUrl(list) ? UrlFolder(list) : ParentFolder(list, kPathSeparators, FolderEnd::Separator));
  UpdateRequest request{state, {}, "", std::nullopt, base, HttpLimitsFromEnvironment(), options.jobs, false, std::nullopt};
  // The folder's own state is read while the list is fetched.
  InstallStateRead installed(state);
  if (std::optional<int> status = ReadUpdateList(options, state, request, installed, context.err)) return *status;
  const std::optional<std::string> cacheFile = state.DigestCache();
  UpdateScanReport digesting("update", cacheFile, options.quiet, context);
  request.countBytes = digesting.DrawsProgress();
  if (options.adopt) {
    const HttpLimits limits = request.http;
    const size_t files = request.rows.size();
    AdoptResult adopted = AdoptRelease(std::move(request), installed.Take(), digesting);
    digesting.EraseProgress();
    return ReportAdoption(adopted, files, limits, options, context);
  }
  UpdateResult result = RunUpdate(request, installed.Take(), digesting);
  digesting.EraseProgress();
  ReportFailure(result, request.http, context.err);
  PrintResult(result, options.json, context.out);
  return ExitStatus(result.outcome);
}

}  // namespace tarvelo::cli
