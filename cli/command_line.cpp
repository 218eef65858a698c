#include "cli/command_line.h"

#include <ostream>

#include "common/file_system.h"

namespace tarvelo::cli {
namespace {

// The names from the first'th on, as prose joins them: "OLD and NEW".
std::string NamesFrom(const std::vector<std::string_view>& names, size_t first) {
  std::string text;
  for (size_t i = first; i < names.size(); ++i) {
    text += (i == first ? "" : i + 1 == names.size() ? " and " : ", ") + std::string(names[i]);
  }
  return text;
}

}  // namespace

CliOption FlagOption(std::string_view name, bool& flag) {
  return {name, false, [&flag](const std::string&) {
            flag = true;
            return std::string();
          }};
}

CliOption ValueOption(std::string_view name, std::string& value) {
  return {name, true, [&value](const std::string& given) {
            value = given;
            return std::string();
          }};
}

// nullopt afterwards means the option was not given, which stays distinct from an empty value such
// as --format=.
CliOption ValueOption(std::string_view name, std::optional<std::string>& value) {
  return {name, true, [&value](const std::string& given) {
            value = given;
            return std::string();
          }};
}

CliOption PathOption(std::string_view name, std::optional<std::string>& path) {
  return {name, true, [&path](const std::string& given) {
            path = NativePath(given);
            return std::string();
          }};
}

CliOption RepeatedPathOption(std::string_view name, std::vector<std::string>& paths) {
  return {name, true, [&paths](const std::string& given) {
            paths.push_back(NativePath(given));
            return std::string();
          }};
}

CliOption RepeatedOption(std::string_view name, std::vector<std::string>& values) {
  return {name, true, [&values](const std::string& given) {
            values.push_back(given);
            return std::string();
          }};
}

bool ParseCommandLine(const std::vector<std::string>& args, const CommandSyntax& syntax,
                      std::vector<std::string>& positionals, std::ostream& err) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty word are shorter than two characters, so both are positionals; after
    // "--" even "--json" is one.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      positionals.push_back(NativePath(arg));
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // A long option may carry its value after '=' in the same word.
    const size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
    // Without '=' the length is npos, so the whole word is the name. "--jobs=4" gives "--jobs",
    // while "-o=x" is looked up as it stands, because only long options are split.
    const std::string name = arg.substr(0, equals);
    const CliOption* option = nullptr;
    for (const CliOption& candidate : syntax.options) {
      if (name == candidate.name) option = &candidate;
    }
    if (!option) {
      err << "tarvelo-cli " << syntax.command << ": unknown option '" << name << "'\n" << syntax.usageAfterError;
      return false;
    }
    if (!option->takesValue && equals != std::string::npos) {
      err << "tarvelo-cli " << syntax.command << ": " << name << " takes no value\n" << syntax.usageAfterError;
      return false;
    }
    // Only a missing next word is an error here. A next word that starts with '-' is taken as the
    // value, so "--root --json" sets the root to "--json".
    if (option->takesValue && equals == std::string::npos && i + 1 >= args.size()) {
      err << "tarvelo-cli " << syntax.command << ": " << arg << " needs a value\n" << syntax.usageAfterError;
      return false;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (option->takesValue) {
      // Steps over the value so that the loop does not read it again as an option or positional.
      value = args[++i];
    }
    std::string problem = option->take(value);
    if (!problem.empty()) {
      err << "tarvelo-cli " << syntax.command << ": " << problem << '\n';
      return false;
    }
  }
  return true;
}

std::string PositionalsProblem(const std::vector<std::string>& given, const std::vector<std::string_view>& names) {
  if (!names.empty() && names.back().ends_with("...")) {
    const std::string_view name = names.back().substr(0, names.back().size() - 3);
    return given.size() < names.size() ? "missing " + std::string(name) + ", one or more" : std::string();
  }
  if (given.size() > names.size()) {
    return "takes " + std::string(names.size() == 1 ? "one " : "") + NamesFrom(names, 0) + ", got " +
           std::to_string(given.size());
  }
  return given.size() < names.size() ? "missing " + NamesFrom(names, given.size()) : std::string();
}

void ReportUsageError(std::ostream& err, std::string_view command, std::string_view problem, std::string_view usage) {
  err << "tarvelo-cli " << command << ": " << problem << '\n' << usage;
}

}  // namespace tarvelo::cli
