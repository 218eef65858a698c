/*
 * Prints the rows of one list on stdout, each as name, MD5 and size parted by tabs.
 */
#include <ostream>

#include "cli/cli.h"
#include "cli/command_line.h"
#include "cli/command_usage.h"
#include "cli/list_io.h"
#include "cli/terminal_text.h"

namespace tarvelo::cli {

int RunShowCommand(const std::vector<std::string>& args, CliContext& context) {
  std::vector<std::string> files;
  if (!ParseCommandLine(args, CommandSyntax{"show", "", {}}, files, context.err)) return kExitUsage;
  if (std::string problem = PositionalsProblem(files, {"LIST"}); !problem.empty()) {
    ReportUsageError(context.err, "show", problem, kShowUsage);
    return kExitUsage;
  }
  EntryList entries;
  if (!ReadListFile(files[0], entries, "show", context)) return kExitUsage;
  for (const FileEntry& row : entries.Rows()) {
    // ShownText turns a tab inside a field into \x09, so each line has exactly two real tabs and
    // splits cleanly into three fields.
    context.out << ShownText(row.FileName) << '\t' << ShownText(row.MD5) << '\t' << ShownText(row.SizeText) << '\n';
  }
  return kExitOk;
}

}  // namespace tarvelo::cli
