// The one option loop of the CLI commands.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo::cli {

struct CliOption {
  std::string_view name;  // as typed: "--root", "-o"
  bool takesValue = false;
  // Takes the option's value (empty for a flag); returns the message of a bad value,
  // or an empty text. An option given again is taken again.
  std::function<std::string(const std::string& value)> take;
};

// The usual kinds of option; a value given twice keeps the last.
CliOption FlagOption(std::string_view name, bool& flag);
CliOption ValueOption(std::string_view name, std::string& value);
CliOption ValueOption(std::string_view name, std::optional<std::string>& value);
CliOption RepeatedOption(std::string_view name, std::vector<std::string>& values);
// A value that names a file or folder, taken as NativePath makes it, as positionals are.
CliOption PathOption(std::string_view name, std::optional<std::string>& path);
CliOption RepeatedPathOption(std::string_view name, std::vector<std::string>& paths);

struct CommandSyntax {
  std::string_view command;  // messages start "tarvelo-cli COMMAND: "
  // Follows the message of an unknown option or a missing value; may be empty.
  std::string_view usageAfterError;
  std::vector<CliOption> options;
};

// Options may stand anywhere; "--" ends them, and "-" is a positional. A value follows
// its option as the next word, or after '=' in the same word (--jobs=4); a flag given a
// value that way is a usage error. Positionals are paths in every command, so each is
// taken as NativePath makes it. On a usage error the message goes to err and false is
// returned.
bool ParseCommandLine(const std::vector<std::string>& args, const CommandSyntax& syntax,
                      std::vector<std::string>& positionals, std::ostream& err);

// What is wrong with the positionals a command was given, named as its usage names them
// ({"OLD", "NEW"}; a last name ending in "..." takes one or more): "missing NEW", "takes
// one LIST, got 3"; empty when they fit.
std::string PositionalsProblem(const std::vector<std::string>& given, const std::vector<std::string_view>& names);

// A command line that parsed but does not say what the command needs: "tarvelo-cli
// COMMAND: PROBLEM", then the usage.
void ReportUsageError(std::ostream& err, std::string_view command, std::string_view problem, std::string_view usage);

}  // namespace tarvelo::cli
