// --exclude and --exclude-dir, shared by scan and verify, and the note on a pattern or
// folder name that left nothing out.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "scan/exclude_rules.h"
#include "scan/scan_report.h"

namespace tarvelo::cli {

struct ExcludeOptions {
  std::vector<std::string> patterns;     // --exclude PATTERN
  std::vector<std::string> folderNames;  // --exclude-dir NAME
};

// --exclude PATTERN, repeatable.
CliOption ExcludeOption(ExcludeOptions& excludes);
// --exclude-dir NAME, repeatable. NAME is one name: a separator, "." or ".." in it is a
// usage error, since no folder of the walk could match it.
CliOption ExcludeDirOption(ExcludeOptions& excludes);

ExcludeRules MakeExcludeRules(const ExcludeOptions& excludes);

// The line for a pattern or folder name that left nothing out:
// "tarvelo-cli scan: exclude pattern 'x' matched nothing\n".
std::string UnusedExcludeLine(ExcludeKind kind, const std::string& text, std::string_view command);

// That line on err for each pattern and folder name of rules that left nothing out.
void ReportUnusedExcludes(const ExcludeRules& rules, std::string_view command, std::ostream& err);

}  // namespace tarvelo::cli
