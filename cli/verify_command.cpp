#include <optional>
#include <ostream>
#include <utility>

#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "cli/command_line.h"
#include "cli/command_usage.h"
#include "cli/list_io.h"
#include "cli/own_files.h"
#include "cli/terminal_text.h"
#include "cli/pipeline_options.h"
#include "common/file_system.h"
#include "scan/list_verify.h"

namespace tarvelo::cli {
namespace {

// Differences are exit status 1, so a usage error or an unreadable list has 2 here.
constexpr int kVerifyError = 2;

struct VerifyOptions {
  std::vector<std::string> lists;
  std::optional<std::string> root;
  bool extra = false;
  int jobs = DefaultDigestJobs();
  std::vector<std::string> excludes;
  bool quiet = false;
  CacheOptions cache;
};

bool ParseVerifyArguments(const std::vector<std::string>& args, VerifyOptions& options, std::ostream& err) {
  const CommandSyntax syntax{"verify",
                             kVerifyUsage,
                             {ValueOption("--root", options.root), FlagOption("--extra", options.extra),
                              JobsOption(options.jobs), RepeatedOption("--exclude", options.excludes),
                              FlagOption("--quiet", options.quiet), CacheFileOption(options.cache),
                              FlagOption("--no-cache", options.cache.ignoreContents)}};
  if (!ParseCommandLine(args, syntax, options.lists, err)) return false;
  if (options.lists.size() != 1 || !options.root) {
    err << kVerifyUsage;
    return false;
  }
  return true;
}

std::string RootProblem(const std::string& root) {
  return PathExists(root) ? "the root " + root + " is not a folder" : OpenProblem(root);
}

const char* FindingWord(VerifyFinding finding) {
  switch (finding) {
    case VerifyFinding::Changed: return "changed";
    case VerifyFinding::Missing: return "missing";
    case VerifyFinding::Unreadable: return "unreadable";
    case VerifyFinding::Duplicate: return "duplicate";
    case VerifyFinding::Unsafe: return "unsafe";
    case VerifyFinding::Extra: return "extra";
  }
  return "";
}

// The counts of rows add up to the list's rows; those that are seldom met are shown
// only when they are not zero, and so are the folders the walk for extras could not list.
void PrintSummary(const VerifyReport& report, bool withExtra, std::ostream& out) {
  out << "summary: " << report.matched << " ok, " << report.changed << " changed, " << report.missing << " missing";
  const std::pair<size_t, const char*> seldom[] = {{report.unreadable, "unreadable"},
                                                   {report.duplicate, "duplicate"},
                                                   {report.unsafe, "unsafe"},
                                                   {report.excluded, "excluded"}};
  for (const auto& [count, word] : seldom) {
    if (count > 0) out << ", " << count << ' ' << word;
  }
  if (withExtra) out << ", " << report.extra << " extra";
  if (report.unreadableFolders > 0) out << ", " << report.unreadableFolders << " unreadable folders";
  out << '\n';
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

  // The list and the cache are never part of the folder, also when they lie inside it.
  VerifyPlan plan = PlanVerify(entries.Rows(), *options.root, options.extra, options.excludes,
                               MatchesOwnFiles({listFile, options.cache.file}));
  std::vector<FileDigest> digests =
      DigestThroughCache(plan.paths, options.cache, options.jobs, options.quiet, "verify", context);
  VerifyReport report = CompareVerify(entries.Rows(), plan, digests);

  for (const VerifyDifference& difference : report.differences) {
    context.out << FindingWord(difference.finding) << ' ' << ShownText(difference.name) << '\n';
  }
  PrintSummary(report, options.extra, context.out);
  // A list that names files outside the folder is not one to check a client with.
  if (report.unsafe > 0) return kVerifyError;
  return report.AllMatch() ? kExitOk : kExitFailure;
}

}  // namespace tarvelo::cli
