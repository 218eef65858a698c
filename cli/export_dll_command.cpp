/*
 * Writes the library image to the one path given and reports why when that fails.
 */
#include <ostream>

#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "cli/command_usage.h"
#include "companion/export_library_command.h"

namespace tarvelo::cli {

int RunExportDllCommand(const std::vector<std::string>& args, CliContext& context) {
  // There are no options, so a word starting with '-' gets the usage instead of becoming a file
  // name.
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    context.err << kExportDllUsage;
    return kExitUsage;
  }
  if (std::optional<FileWriteError> error = WriteLibraryImageOrWhy(args[0])) {
    ReportProblem(context.err, "export-dll", FileWriteProblem(*error, args[0]));
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace tarvelo::cli
