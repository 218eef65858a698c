#include <ostream>

#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "cli/command_line.h"
#include "cli/command_usage.h"
#include "companion/export_library_command.h"

namespace tarvelo::cli {

int RunExportDllCommand(const std::vector<std::string>& args, CliContext& context) {
  std::vector<std::string> paths;
  bool x64 = false;
  CommandSyntax syntax{"export-dll", kExportDllUsage, {FlagOption("--x64", x64)}};
  if (!ParseCommandLine(args, syntax, paths, context.err)) return kExitUsage;
  std::string problem = PositionalsProblem(paths, {"PATH"});
  // A DLL is a file of its own: standard output cannot take one.
  if (problem.empty() && (paths[0].empty() || paths[0] == "-")) problem = "PATH names no file: '" + paths[0] + "'";
  if (!problem.empty()) {
    ReportUsageError(context.err, "export-dll", problem, kExportDllUsage);
    return kExitUsage;
  }
  LibraryArchitecture architecture = x64 ? LibraryArchitecture::X64 : LibraryArchitecture::X86;
  if (std::optional<FileWriteError> error = WriteLibraryImageOrWhy(paths[0], architecture)) {
    ReportProblem(context.err, "export-dll", FileWriteProblem(*error, paths[0]));
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace tarvelo::cli
