#include <ostream>

#include "cli/cli.h"
#include "companion/export_library_command.h"

namespace tarvelo::cli {

int RunExportDllCommand(const std::vector<std::string>& args, CliContext& context) {
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    context.err << "Usage: tarvelo-cli export-dll PATH\n";
    return kExitUsage;
  }
  if (!WriteLibraryImage(args[0])) {
    context.err << "导出失败！\n" << args[0] << '\n';
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace tarvelo::cli
