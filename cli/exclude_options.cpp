/*
 * Collects the exclude options, turns them into the rules of a walk and words the note on rules
 * that matched nothing. The options must be parsed before MakeExcludeRules is called, since it
 * takes the lists as they are then.
 */
#include "cli/exclude_options.h"

#include <ostream>

#include "cli/terminal_text.h"

namespace tarvelo::cli {

CliOption ExcludeOption(ExcludeOptions& excludes) { return RepeatedOption("--exclude", excludes.patterns); }

CliOption ExcludeDirOption(ExcludeOptions& excludes) {
  return {"--exclude-dir", true, [&excludes](const std::string& name) {
            // Refuses "", ".", "..", "a/b" and "a\\b", but accepts "build" and "...". An empty
            // value can arrive as --exclude-dir= in one word.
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

std::string UnusedExcludeLine(ExcludeKind kind, const std::string& text, std::string_view command) {
  const char* what = kind == ExcludeKind::Pattern ? "pattern" : "folder";
  return "tarvelo-cli " + std::string(command) + ": exclude " + what + " '" + ShownText(text) + "' matched nothing\n";
}

// Call this after the walk, since before it no rule has left anything out. Patterns are reported
// before folder names.
void ReportUnusedExcludes(const ExcludeRules& rules, std::string_view command, std::ostream& err) {
  for (const std::string& pattern : rules.UnusedPatterns()) err << UnusedExcludeLine(ExcludeKind::Pattern, pattern, command);
  for (const std::string& name : rules.UnusedFolderNames()) err << UnusedExcludeLine(ExcludeKind::FolderName, name, command);
}

}  // namespace tarvelo::cli
