#include <ostream>

#include "cli/cli.h"
#include "cli/command_line.h"
#include "cli/command_usage.h"
#include "cli/list_io.h"
#include "cli/terminal_text.h"
#include "listfile/list_check.h"

namespace tarvelo::cli {

int RunCheckCommand(const std::vector<std::string>& args, CliContext& context) {
  // Findings are exit status 1, so a usage error or an unreadable list has 2 here.
  constexpr int kCheckError = 2;
  std::vector<std::string> files;
  if (!ParseCommandLine(args, CommandSyntax{"check", "", {}}, files, context.err)) return kCheckError;
  if (files.size() != 1) {
    context.err << kCheckUsage;
    return kCheckError;
  }
  EntryList entries;
  if (!ReadListFile(files[0], entries, "check", context)) return kCheckError;
  std::vector<ListFinding> findings = CheckListRows(entries.Rows());
  for (const ListFinding& finding : findings) {
    context.out << ListProblemWord(finding.problem) << ' ' << ShownText(finding.name) << '\n';
  }
  return findings.empty() ? kExitOk : kExitFailure;
}

}  // namespace tarvelo::cli
