#include <optional>
#include <ostream>

#include "cli/cli.h"
#include "cli/list_io.h"
#include "cli/pipeline_options.h"
#include "common/file_system.h"
#include "scan/list_verify.h"

namespace tarvelo::cli {
namespace {

constexpr char kVerifyUsage[] =
    "Usage: tarvelo-cli verify LIST --root DIR [--extra] [--jobs N] [--exclude PATTERN]... [--quiet]\n";

// Differences are exit status 1, so a usage error or an unreadable list has 2 here.
constexpr int kVerifyError = 2;

struct VerifyOptions {
  std::vector<std::string> lists;
  std::optional<std::string> root;
  bool extra = false;
  int jobs = DefaultDigestJobs();
  std::vector<std::string> excludes;
  bool quiet = false;
};

std::optional<int> ParseVerifyArguments(const std::vector<std::string>& args, VerifyOptions& options,
                                        std::ostream& err) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool takesValue = arg == "--root" || arg == "--jobs" || arg == "--exclude";
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      options.lists.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--extra") {
      options.extra = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (!takesValue) {
      err << "tarvelo-cli verify: unknown option '" << arg << "'\n" << kVerifyUsage;
      return kVerifyError;
    } else if (i + 1 >= args.size()) {
      err << "tarvelo-cli verify: " << arg << " needs a value\n" << kVerifyUsage;
      return kVerifyError;
    } else {
      const std::string& value = args[++i];
      if (arg == "--root") options.root = value;
      if (arg == "--exclude") options.excludes.push_back(value);
      if (arg == "--jobs") {
        std::optional<int> jobs = ParseJobs(value);
        if (!jobs) {
          err << "tarvelo-cli verify: --jobs must be a whole number from 1 to " << kMaxJobs << "\n";
          return kVerifyError;
        }
        options.jobs = *jobs;
      }
    }
  }
  if (options.lists.size() != 1 || !options.root) {
    err << kVerifyUsage;
    return kVerifyError;
  }
  return std::nullopt;
}

const char* FindingWord(VerifyFinding finding) {
  switch (finding) {
    case VerifyFinding::Changed: return "changed";
    case VerifyFinding::Missing: return "missing";
    case VerifyFinding::Extra: return "extra";
  }
  return "";
}

}  // namespace

int RunVerifyCommand(const std::vector<std::string>& args, CliContext& context) {
  VerifyOptions options;
  if (std::optional<int> usage = ParseVerifyArguments(args, options, context.err)) return *usage;
  if (!IsDirectory(*options.root)) {
    context.err << "tarvelo-cli verify: no such folder: " << *options.root << '\n';
    return kVerifyError;
  }
  EntryList entries;
  if (!ReadListFile(options.lists[0], entries, context.err)) return kVerifyError;

  VerifyPlan plan = PlanVerify(entries.Rows(), *options.root, options.extra, options.excludes);
  std::vector<FileDigest> digests = DigestWithProgress(plan.paths, options.jobs, options.quiet, context);
  VerifyReport report = CompareVerify(entries.Rows(), plan, digests);

  for (const VerifyDifference& difference : report.differences) {
    context.out << FindingWord(difference.finding) << ' ' << difference.name << '\n';
  }
  context.out << "summary: " << report.matched << " ok, " << report.changed << " changed, " << report.missing
              << " missing";
  if (options.extra) context.out << ", " << report.extra << " extra";
  context.out << '\n';
  return report.AllMatch() ? kExitOk : kExitFailure;
}

}  // namespace tarvelo::cli
