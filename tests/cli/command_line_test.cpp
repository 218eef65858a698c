#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tarvelo {
namespace {

struct Parsed {
  bool ok = false;
  std::vector<std::string> positionals;
  bool flag = false;
  std::optional<std::string> value;
  std::vector<std::string> repeated;
  std::string err;
};

Parsed Parse(const std::vector<std::string>& args) {
  Parsed parsed;
  const cli::CommandSyntax syntax{"test",
                                  "USAGE\n",
                                  {cli::FlagOption("--flag", parsed.flag), cli::ValueOption("-v", parsed.value),
                                   cli::RepeatedOption("--add", parsed.repeated),
                                   cli::CliOption{"--even", true, [](const std::string& value) {
                                                    return value.size() % 2 ? std::string("odd") : std::string();
                                                  }}}};
  std::ostringstream err;
  parsed.ok = cli::ParseCommandLine(args, syntax, parsed.positionals, err);
  parsed.err = err.str();
  return parsed;
}

TEST(CommandLine, OptionsStandAnywhereAndDoubleDashEndsThem) {
  Parsed parsed = Parse({"a", "--flag", "-v", "1", "-", "--add", "x", "-v", "2", "--add", "y", "--", "--flag", "-v"});
  ASSERT_TRUE(parsed.ok) << parsed.err;
  EXPECT_EQ(parsed.positionals, (std::vector<std::string>{"a", "-", "--flag", "-v"}));
  EXPECT_TRUE(parsed.flag);
  EXPECT_EQ(parsed.value, "2");
  EXPECT_EQ(parsed.repeated, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(parsed.err, "");
}

TEST(CommandLine, ALongOptionTakesItsValueAfterAnEqualsSign) {
  Parsed parsed = Parse({"--add=x", "--add=", "--add=a=b", "--even=ab", "--add", "--flag=", "a"});
  ASSERT_TRUE(parsed.ok) << parsed.err;
  EXPECT_EQ(parsed.repeated, (std::vector<std::string>{"x", "", "a=b", "--flag="}));
  EXPECT_EQ(parsed.positionals, (std::vector<std::string>{"a"}));
  EXPECT_FALSE(parsed.flag);
}

TEST(CommandLine, UsageErrorsNameTheCommandAndTheOption) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"a", "--bogus"}, "tarvelo-cli test: unknown option '--bogus'\nUSAGE\n"},
      {{"a", "-v"}, "tarvelo-cli test: -v needs a value\nUSAGE\n"},
      {{"--even", "abc", "a"}, "tarvelo-cli test: odd\n"},
      {{"-x"}, "tarvelo-cli test: unknown option '-x'\nUSAGE\n"},
      {{"--flag=yes"}, "tarvelo-cli test: --flag takes no value\nUSAGE\n"},
      {{"--bogus=1"}, "tarvelo-cli test: unknown option '--bogus'\nUSAGE\n"},
      {{"--even=abc"}, "tarvelo-cli test: odd\n"},
      // A short option's value is the next word only.
      {{"-v=1"}, "tarvelo-cli test: unknown option '-v=1'\nUSAGE\n"},
  };
  for (const auto& [args, message] : cases) {
    Parsed parsed = Parse(args);
    EXPECT_FALSE(parsed.ok) << message;
    EXPECT_EQ(parsed.err, message);
  }
  EXPECT_TRUE(Parse({"--even", "ab"}).ok);
}

// The positionals named as a usage names them.
TEST(CommandLine, PositionalsThatDoNotFitSayWhatIsMissingOrHowManyCame) {
  const struct {
    std::vector<std::string> given;
    std::vector<std::string_view> names;
    std::string problem;
  } cases[] = {
      {{}, {"LIST"}, "missing LIST"},
      {{"a"}, {"LIST"}, ""},
      {{"a", "b", "c"}, {"LIST"}, "takes one LIST, got 3"},
      {{}, {"OLD", "NEW"}, "missing OLD and NEW"},
      {{"a"}, {"OLD", "NEW"}, "missing NEW"},
      {{"a", "b"}, {"OLD", "NEW"}, ""},
      {{"a", "b", "c"}, {"OLD", "NEW"}, "takes OLD and NEW, got 3"},
      {{}, {"A", "B", "C"}, "missing A, B and C"},
      {{"a"}, {"A", "B", "C"}, "missing B and C"},
      {{}, {"FILE..."}, "missing FILE, one or more"},
      {{"a", "b", "c"}, {"FILE..."}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::PositionalsProblem(c.given, c.names), c.problem) << c.given.size();
}

// Windows separates with '/' as with '\': every path the commands take, positionals and
// path options, is read in its own form there, while other values keep their bytes.
TEST(CommandLine, PathsAreTakenInTheSystemsOwnForm) {
  std::vector<std::string> positionals;
  std::optional<std::string> root;
  std::string text;
  const cli::CommandSyntax syntax{"test", "", {cli::PathOption("--root", root), cli::ValueOption("--text", text)}};
  std::ostringstream err;
  ASSERT_TRUE(cli::ParseCommandLine({"C:/rel/app", "--root", "C:/rel", "--text", "[MD5]/[SIZE]", "out/x.xml", "-"},
                                    syntax, positionals, err));
#ifdef _WIN32
  EXPECT_EQ(positionals, (std::vector<std::string>{"C:\\rel\\app", "out\\x.xml", "-"}));
  EXPECT_EQ(root, "C:\\rel");
#else
  EXPECT_EQ(positionals, (std::vector<std::string>{"C:/rel/app", "out/x.xml", "-"}));
  EXPECT_EQ(root, "C:/rel");
#endif
  EXPECT_EQ(text, "[MD5]/[SIZE]");
}

}  // namespace
}  // namespace tarvelo
