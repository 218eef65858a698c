#include <chrono>
#include <optional>
#include <ostream>
#include <unordered_set>

#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "cli/command_line.h"
#include "cli/command_usage.h"
#include "cli/console_scan_report.h"
#include "cli/exclude_options.h"
#include "cli/list_io.h"
#include "cli/pipeline_options.h"
#include "cli/scan_summary.h"
#include "common/file_system.h"
#include "common/safe_list_name.h"
#include "common/windows_name.h"
#include "scan/own_files.h"
#include "scan/scan_run.h"
#include "scan/scan_sources.h"
#include "scan/source_walk.h"

namespace tarvelo::cli {
namespace {

struct ScanOptions {
  std::vector<std::string> sources;
  std::optional<std::string> root;
  std::optional<std::string> out;
  ListOutput output;  // out, or standard output, with --format and --template
  int jobs = DefaultDigestJobs();
  ExcludeOptions excludes;
  bool quiet = false;
  bool json = false;
  bool allowUnreadable = false;
  bool allowUnsafe = false;
  bool failEmpty = false;
  DigestCacheUse cache;
};

bool ParseScanArguments(const std::vector<std::string>& args, ScanOptions& options, std::ostream& err) {
  const CommandSyntax syntax{"scan",
                             kScanUsage,
                             {PathOption("--root", options.root), PathOption("-o", options.out),
                              FormatOption(options.output), TemplateOption(options.output), JobsOption(options.jobs),
                              ExcludeOption(options.excludes), ExcludeDirOption(options.excludes),
                              FlagOption("--quiet", options.quiet), FlagOption("--json", options.json),
                              FlagOption("--allow-unreadable", options.allowUnreadable),
                              FlagOption("--allow-unsafe", options.allowUnsafe),
                              FlagOption("--fail-empty", options.failEmpty), CacheFileOption(options.cache),
                              FlagOption("--no-cache", options.cache.ignoreContents)}};
  if (!ParseCommandLine(args, syntax, options.sources, err)) return false;
  if (std::string problem = PositionalsProblem(options.sources, {"SOURCE..."}); !problem.empty()) {
    ReportUsageError(err, "scan", problem, kScanUsage);
    return false;
  }
  // The summary and the list cannot share stdout.
  if (options.json && (!options.out || *options.out == kStandardStream)) {
    err << "tarvelo-cli scan: --json writes the summary to stdout, so the list needs -o OUT\n";
    return false;
  }
  options.output.path = options.out.value_or(std::string(kStandardStream));
  if (options.out == kStandardStream) options.out.reset();  // no file of its own to leave out
  return true;
}

// What the walk left out or could not list, on err as it is met and in the summary.
class ScanCommandReport : public ConsoleScanReport {
 public:
  ScanCommandReport(const ScanOptions& options, ScanSummary& summary, CliContext& context)
      : ConsoleScanReport("scan", options.cache.file, options.quiet, context), summary_(summary), err_(context.err) {}

  void SkippedSpecialFile(const SourceFile& file) override {
    EraseProgress();
    err_ << "skipped " << file.relativeName << " (not a regular file)\n";
    summary_.findings.push_back({ScanFindingKind::Skipped, file.relativeName});
  }
  // Unreadable files keep their row, as in the tool, but a publisher must hear of them.
  void UnreadableFile(const std::string& name) override {
    EraseProgress();
    err_ << "unreadable " << name << '\n';
    summary_.findings.push_back({ScanFindingKind::Unreadable, name});
    anyUnreadable = true;
  }
  // A folder that cannot be listed loses all of its rows, which a publisher must hear of
  // as much as of one unreadable file.
  void UnreadableFolder(const SourceFile& folder) override {
    EraseProgress();
    err_ << "unreadable " << folder.relativeName << '\n';
    summary_.findings.push_back({ScanFindingKind::UnreadableFolder, folder.relativeName});
    anyUnreadable = true;
  }

  bool anyUnreadable = false;

 private:
  ScanSummary& summary_;
  std::ostream& err_;
};

// Whether the files of a source get names relative to the root. A source outside it
// would keep its full path, which no client can join to its folder. A relative source
// is its own name when no root was given (the proposed root of a bare name is the
// top folder) or the root is the current folder.
bool SourceLiesUnderRoot(const std::string& source, const std::string& root, bool rootGiven) {
  if (IsInsideRoot(source, root)) return true;
  if (IsDirectory(source) && IsInsideRoot(source + kPathSeparator, root)) return true;
  bool rootIsHere = root == "." || root == std::string(".") + kPathSeparator;
  return (!rootGiven || rootIsHere) && IsSafeListName(RelativeName(source, ""));
}

bool SameFile(const std::string& a, const std::string& b) {
  FileIdentity first, second;
  return a == b || (GetFileIdentity(a, first) && GetFileIdentity(b, second) && first == second);
}

// Rows no Windows client can hold as listed, named on err as check names them: an
// unsafe name, and a name that is one file there with an earlier row. The rows stay,
// since the list is what the tree holds. True when there was one.
bool ReportNamesWindowsRefuses(const EntryList& entries, ScanSummary& summary, std::ostream& err) {
  bool any = false;
  std::unordered_set<std::string> named;
  for (const FileEntry& row : entries.Rows()) {
    if (!IsSafeListName(row.FileName)) {
      err << "unsafe " << row.FileName << '\n';
      summary.findings.push_back({ScanFindingKind::Unsafe, row.FileName});
      any = true;
    }
    if (!named.insert(WindowsNameKey(row.FileName)).second) {
      err << "duplicate " << row.FileName << '\n';
      summary.findings.push_back({ScanFindingKind::Duplicate, row.FileName});
      any = true;
    }
  }
  return any;
}

// After the list went out: the summary line on stderr, or with --json the document on
// stdout.
void PrintScanSummary(const ScanOptions& options, const ScanSummary& summary, CliContext& context) {
  if (options.json) {
    context.out << ScanSummaryJson(summary);
  } else if (!options.quiet) {
    context.err << ScanSummaryLine(summary);
  }
}

}  // namespace

int RunScanCommand(const std::vector<std::string>& args, CliContext& context) {
  const auto start = std::chrono::steady_clock::now();
  ScanOptions options;
  if (!ParseScanArguments(args, options, context.err)) return kExitUsage;
  // Refuse a wrong or unwritable output before any work is done.
  if (!CheckListOutput(options.output, "scan", context.err)) return kExitUsage;
  if (options.out && options.cache.file && SameFile(*options.out, *options.cache.file)) {
    context.err << "tarvelo-cli scan: the list and the cache must be two files\n";
    return kExitUsage;
  }
  if (!ProbeListOutput(options.output, "scan", context.err)) return kExitUsage;

  // The sources as the processing window lists them, and the root it proposes.
  const ScanSources sources = CollectScanSources(options.sources);
  const std::string root = options.root ? *options.root : sources.proposedRoot;

  ScanRequest request;
  request.root = root;
  bool anyMissing = false;
  for (const std::string& source : sources.paths) {
    if (!PathExists(source)) {
      ReportProblem(context.err, "scan", OpenProblem(source));
      anyMissing = true;
      continue;
    }
    if (!SourceLiesUnderRoot(source, root, options.root.has_value())) {
      context.err << "tarvelo-cli scan: " << source << " is not inside the root " << (root.empty() ? "''" : root)
                  << "; its files would be listed under their full path, which no client can use.\n"
                  << "Pass --root with a folder that holds every source.\n";
      return kExitUsage;
    }
    request.sources.push_back(source);
  }
  // A mistyped source would give a list without its files, which looks like success.
  if (anyMissing) return kExitUsage;
  request.excludePatterns = options.excludes.patterns;
  request.excludeFolderNames = options.excludes.folderNames;
  // The list and its cache, which an earlier run may have written into a scanned folder.
  request.leaveOut = MatchesOwnFiles({options.out, options.cache.file});
  request.jobs = options.jobs;
  request.cache = options.cache;

  ScanSummary summary;
  ScanCommandReport report(options, summary, context);
  request.countBytes = report.DrawsProgress();
  ScanResult result = RunScan(request, report);
  report.EraseProgress();
  summary.excluded = result.excludedFiles;
  summary.excludedFolders = result.excludedFolders;

  const bool anyUnreadable = report.anyUnreadable;
  EntryList entries;
  entries.Reserve(result.rows.size());
  for (FileEntry& row : result.rows) {
    summary.bytes += row.Size;
    entries.AppendEntry(std::move(row));
  }
  const bool anyRefusedName = ReportNamesWindowsRefuses(entries, summary, context.err);
  const int written = (anyUnreadable && !options.allowUnreadable) || (anyRefusedName && !options.allowUnsafe)
                          ? kExitFailure
                          : kExitOk;

  summary.rows = entries.Rows().size();
  if (entries.RowCount() == 0) {
    ReportProblem(context.err, "scan", "no files listed");
    if (options.failEmpty) return kExitFailure;
  }
  if (!WriteListOutput(options.output, entries, "scan", context)) return kExitFailure;
  summary.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  PrintScanSummary(options, summary, context);
  return written;
}

}  // namespace tarvelo::cli
