#include <ostream>

#include "cli/cli.h"
#include "cli/command_line.h"
#include "cli/command_usage.h"
#include "cli/list_io.h"

namespace tarvelo::cli {

int RunConvertCommand(const std::vector<std::string>& args, CliContext& context) {
  std::vector<std::string> files;
  ListOutput output;
  const CommandSyntax syntax{"convert", kConvertUsage, {FormatOption(output), TemplateOption(output)}};
  if (!ParseCommandLine(args, syntax, files, context.err)) return kExitUsage;
  if (std::string problem = PositionalsProblem(files, {"IN", "OUT"}); !problem.empty()) {
    ReportUsageError(context.err, "convert", problem, kConvertUsage);
    return kExitUsage;
  }
  output.path = files[1];
  // Refuse a wrong or unwritable output before reading anything.
  if (!CheckListOutput(output, "convert", context.err) || !ProbeListOutput(output, "convert", context.err)) {
    return kExitUsage;
  }
  EntryList entries;
  if (!ReadListFile(files[0], entries, "convert", context)) return kExitUsage;
  if (!WriteListOutput(output, entries, "convert", context)) return kExitFailure;
  return kExitOk;
}

}  // namespace tarvelo::cli
