#include "cli/exclude_options.h"

#include <ostream>

#include "cli/terminal_text.h"

namespace tarvelo::cli {

CliOption ExcludeOption(ExcludeOptions& excludes) { return RepeatedOption("--exclude", excludes.patterns); }

CliOption ExcludeDirOption(ExcludeOptions& excludes) {
  return {"--exclude-dir", true, [&excludes](const std::string& name) {
            if (name.empty() || name == "." || name == ".." || name.find_first_of("\\/") != std::string::npos) {
              return "--exclude-dir takes the name of a folder, without '\\' or '/', not '" + ShownText(name) + "'";
            }
            excludes.folderNames.push_back(name);
            return std::string();
          }};
}

ExcludeRules MakeExcludeRules(const ExcludeOptions& excludes) {
  return ExcludeRules(excludes.patterns, excludes.folderNames);
}

void ReportUnusedExcludes(const ExcludeRules& rules, std::string_view command, std::ostream& err) {
  for (const std::string& pattern : rules.UnusedPatterns()) {
    err << "tarvelo-cli " << command << ": exclude pattern '" << ShownText(pattern) << "' matched nothing\n";
  }
  for (const std::string& name : rules.UnusedFolderNames()) {
    err << "tarvelo-cli " << command << ": exclude folder '" << ShownText(name) << "' matched nothing\n";
  }
}

}  // namespace tarvelo::cli
