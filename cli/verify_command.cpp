#include <optional>
#include <ostream>

#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "cli/console_scan_report.h"
#include "cli/command_line.h"
#include "cli/exclude_options.h"
#include "cli/command_usage.h"
#include "cli/list_io.h"
#include "cli/terminal_text.h"
#include "cli/pipeline_options.h"
#include "common/file_system.h"
#include "scan/list_verify.h"
#include "scan/scan_run.h"
#include "update/folder_verify.h"

namespace tarvelo::cli {
namespace {

// Differences are exit status 1, so a usage error or an unreadable list has 2 here.
constexpr int kVerifyError = 2;

// root is required but kept optional, so that the parser can tell a missing --root from a given
// one. lists takes the positional arguments, whose number is checked after parsing.
struct VerifyOptions {
  std::vector<std::string> lists;
  std::optional<std::string> root;
  bool extra = false;
  int jobs = DefaultDigestJobs();
  ExcludeOptions excludes;
  bool quiet = false;
  bool json = false;
  DigestCacheUse cache;
};

bool ParseVerifyArguments(const std::vector<std::string>& args, VerifyOptions& options, std::ostream& err) {
  const CommandSyntax syntax{"verify",
                             kVerifyUsage,
                             {PathOption("--root", options.root), FlagOption("--extra", options.extra),
                              JobsOption(options.jobs), ExcludeOption(options.excludes),
                              ExcludeDirOption(options.excludes), FlagOption("--quiet", options.quiet),
                              FlagOption("--json", options.json), CacheFileOption(options.cache),
                              FlagOption("--no-cache", options.cache.ignoreContents)}};
  if (!ParseCommandLine(args, syntax, options.lists, err)) return false;
  std::string problem = PositionalsProblem(options.lists, {"LIST"});
  if (problem.empty() && !options.root) problem = "missing --root DIR";
  if (!problem.empty()) {
    ReportUsageError(err, "verify", problem, kVerifyUsage);
    return false;
  }
  return true;
}

// Meant for a root that IsDirectory has refused: if the path exists it must be something other
// than a folder, otherwise the reason it cannot be opened is the better message.
std::string RootProblem(const std::string& root) {
  return PathExists(root) ? "the root " + root + " is not a folder" : OpenProblem(root);
}

// Every count, also when zero, so that a script finds each in its place. Those of rows
// add up to the list's rows; extra counts files, and only with --extra.
void PrintSummary(const VerifyReport& report, std::ostream& out) {
  // Five rows with three matching, one changed and one missing start as "summary: 3 ok, 1 changed,
  // 1 missing, 0 unreadable".
  out << "summary: " << report.matched << " ok, " << report.changed << " changed, " << report.missing
      << " missing, " << report.unreadable << " unreadable, " << report.duplicate << " duplicate, " << report.unsafe
      << " unsafe, " << report.excluded << " excluded, " << report.extra << " extra, " << report.unreadableFolders
      << " unreadable folders\n";
}

}  // namespace

int RunVerifyCommand(const std::vector<std::string>& args, CliContext& context) {
  VerifyOptions options;
  if (!ParseVerifyArguments(args, options, context.err)) return kVerifyError;
  if (!IsDirectory(*options.root)) {
    ReportProblem(context.err, "verify", RootProblem(*options.root));
    return kVerifyError;
  }
  EntryList entries;
  if (!ReadListFile(options.lists[0], entries, "verify", context)) return kVerifyError;
  std::optional<std::string> listFile;
  if (options.lists[0] != kStandardStream) listFile = options.lists[0];

  // The list, the cache and an updater's state are never part of the folder, also when
  // they lie inside it.
  ExcludeRules rules = MakeExcludeRules(options.excludes);
  const std::string root = *options.root;
  VerifyPlan plan =
      PlanVerify(entries.Rows(), root, options.extra, rules, VerifyLeaveOut(root, {listFile, options.cache.file}));
  ReportUnusedExcludes(rules, "verify", context.err);
  ConsoleScanReport digesting("verify", options.cache.file, options.quiet, context);
  std::vector<FileDigest> digests =
      DigestListedFiles(plan.paths, options.cache, options.jobs, digesting.DrawsProgress(), digesting);
  digesting.EraseProgress();
  VerifyReport report = CompareVerify(entries.Rows(), plan, digests);

  if (options.json) {
    context.out << VerifyJson(report, entries.Rows().size());
  } else {
    for (const CaseMatch& match : report.caseMatches) {
      context.out << "case " << ShownText(match.rowName) << " -> " << ShownText(match.fileName) << '\n';
    }
    for (const VerifyDifference& difference : report.differences) {
      context.out << VerifyFindingWord(difference.finding) << ' ' << ShownText(difference.name) << '\n';
    }
    PrintSummary(report, context.out);
  }
  // A list that names files outside the folder is not one to check a client with.
  if (report.unsafe > 0) return kVerifyError;
  return report.AllMatch() ? kExitOk : kExitFailure;
}

}  // namespace tarvelo::cli
