/*
 * Implements the check command: it reads one list, lets CheckListRows look for problems in its
 * rows and prints the findings as text lines or as one JSON document. The exit status tells a list
 * without findings, a list with findings and a failed run apart.
 */
#include <algorithm>
#include <ostream>

#include "cli/cli.h"
#include "cli/command_line.h"
#include "cli/json_output.h"
#include "cli/command_usage.h"
#include "cli/list_io.h"
#include "cli/terminal_text.h"
#include "listfile/list_check.h"

namespace tarvelo::cli {
namespace {

// A count's key is its finding's word with '_' for '-', as JSON names are written.
std::string CountKey(ListProblem problem) {
  // A finding word such as "long-name" becomes the key "long_name"; the findings array keeps the
  // hyphen.
  std::string key = ListProblemWord(problem);
  for (char& c : key) {
    if (c == '-') c = '_';
  }
  return key;
}

std::string CheckJson(const std::vector<ListFinding>& findings, size_t rows) {
  JsonValue listed = JsonValue::array();
  for (const ListFinding& finding : findings) {
    listed.push_back(FindingJson(ListProblemWord(finding.problem), finding.name));
  }
  JsonValue summary = {{"rows", rows}};
  // Going through kListProblems rather than the findings gives a problem that did not occur a
  // count of 0, so the summary has the same keys for every list.
  for (ListProblem problem : kListProblems) {
    auto ofProblem = [problem](const ListFinding& finding) { return finding.problem == problem; };
    summary[CountKey(problem)] = std::count_if(findings.begin(), findings.end(), ofProblem);
  }
  JsonValue document;
  document["findings"] = std::move(listed);
  document["summary"] = std::move(summary);
  return JsonText(document);
}

}  // namespace

int RunCheckCommand(const std::vector<std::string>& args, CliContext& context) {
  // Findings are exit status 1, so a usage error or an unreadable list has 2 here.
  constexpr int kCheckError = 2;
  std::vector<std::string> files;
  bool json = false;
  // Parsing sets json through the FlagOption and leaves the positional arguments in files.
  if (!ParseCommandLine(args, CommandSyntax{"check", "", {FlagOption("--json", json)}}, files, context.err)) {
    return kCheckError;
  }
  // Must come before files[0] is used, since files may be empty until this check has passed.
  if (std::string problem = PositionalsProblem(files, {"LIST"}); !problem.empty()) {
    ReportUsageError(context.err, "check", problem, kCheckUsage);
    return kCheckError;
  }
  EntryList entries;
  if (!ReadListFile(files[0], entries, "check", context)) return kCheckError;
  std::vector<ListFinding> findings = CheckListRows(entries.Rows());
  if (json) {
    context.out << CheckJson(findings, entries.Rows().size());
  } else {
    for (const ListFinding& finding : findings) {
      context.out << ListProblemWord(finding.problem) << ' ' << ShownText(finding.name) << '\n';
    }
  }
  // The status depends on the findings alone and is the same with and without --json.
  return findings.empty() ? kExitOk : kExitFailure;
}

}  // namespace tarvelo::cli
