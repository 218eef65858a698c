#include <ostream>

#include "cli/cli.h"
#include "cli/command_line.h"
#include "cli/list_io.h"
#include "listfile/text_export_lines.h"

namespace tarvelo::cli {

int RunConvertCommand(const std::vector<std::string>& args, CliContext& context) {
  std::vector<std::string> files;
  std::string templateText(kDefaultExportTemplate);
  const CommandSyntax syntax{"convert", "", {ValueOption("--template", templateText)}};
  if (!ParseCommandLine(args, syntax, files, context.err)) return kExitUsage;
  if (files.size() != 2) {
    context.err << "Usage: tarvelo-cli convert IN OUT [--template T]\n";
    return kExitUsage;
  }
  const std::string& out = files[1];
  // Refuse an unknown output type before reading anything.
  if (!CheckOutputFormat(out, context.err)) return kExitFailure;
  EntryList entries;
  if (!ReadListFile(files[0], entries, context.err)) return kExitFailure;
  if (!WriteListFile(out, entries, templateText, context.err)) return kExitFailure;
  return kExitOk;
}

}  // namespace tarvelo::cli
