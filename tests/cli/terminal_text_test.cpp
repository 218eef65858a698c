/*
 * Checks how file names are made printable, first by calling the two escaping functions directly,
 * then by running whole commands on small list files. ShownText only escapes control bytes, while
 * QuotedWhereNeeded also adds quotes when a name would be unclear on a "moved" line. The command
 * test expects both forms: the quoted one in diff's moves, the bare one elsewhere.
 */
#include "cli/terminal_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/cli_run.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

TEST(ShownText, ControlBytesAreEscapedAndNothingElse) {
  const struct {
    // A std::string with an explicit length, since one case starts with a NUL byte that would end
    // a plain literal.
    std::string text;
    std::string shown;
  } cases[] = {
      {"bin\\app.exe", "bin\\app.exe"},
      {"a\x1b[2Jb", "a\\x1b[2Jb"},
      {std::string("\0\t\n\r\x1f\x7f", 6), "\\x00\\x09\\x0a\\x0d\\x1f\\x7f"},
      {" ~", " ~"},
      // C1 controls in UTF-8 (CSI is U+009B); the characters around them stay.
      {"\xc2\x80\xc2\x9b" "1m\xc2\x9f", "\\xc2\\x80\\xc2\\x9b" "1m\\xc2\\x9f"},
      {"\xc2\xa0\xc3\xa9中", "\xc2\xa0\xc3\xa9中"},
      {"end\xc2", "end\xc2"},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::ShownText(c.text), c.shown) << c.shown;
}

// The form a name takes on diff's "moved OLD -> NEW" lines, as the README gives it.
TEST(QuotedWhereNeeded, QuotesOnlyANameTheLineCouldNotCarryPlainly) {
  // Three things bring quotes: " -> " with its spaces, a leading quote and a control byte. Only
  // inside quotes are backslashes doubled, so bin\app.exe stays as it is but dir\a -> b becomes
  // "dir\\a -> b".
  const struct {
    std::string name;
    std::string written;
  } cases[] = {
      {"bin\\app.exe", "bin\\app.exe"},
      {"a -> b", "\"a -> b\""},
      {"a->b", "a->b"},
      {"dir\\a -> b", "\"dir\\\\a -> b\""},
      {"\"x\"", "\"\\\"x\\\"\""},
      {"x\"", "x\""},
      {std::string("\t\n\r\0\x1b\x7f", 6), "\"\\t\\n\\r\\x00\\x1b\\x7f\""},
      {"c1\xc2\x85\xc3\xa9", "\"c1\\xc2\\x85\xc3\xa9\""},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::QuotedWhereNeeded(c.name), c.written) << c.written;
}

// A list names a file with an escape sequence that would set the terminal's title and
// a bell: every command that prints names shows it escaped, and --json keeps it exact.
TEST(ShownText, CommandsPrintNamesFromListsEscaped) {
  testing::TempFolder temp;
  const std::string hostile = "evil\x1b]0;owned\x07.txt";
  const std::string shown = "evil\\x1b]0;owned\\x07.txt";
  const std::string row =
      R"({"file_name":"evil\u001b]0;owned\u0007.txt","md5":"9A16F5A5DF99FB8BAAB9E1981D9104DE","size":"5"})";
  const std::string list = temp.Write("hostile.json", "{\"data\":[" + row + "]}");
  const std::string empty = temp.Write("empty.json", "{\"data\":[]}");
  // Same digest and size as the row under another name, which diff reports as a move.
  const std::string moved = temp.Write(
      "moved.json", R"({"data":[{"file_name":"a.txt","md5":"9A16F5A5DF99FB8BAAB9E1981D9104DE","size":"5"}]})");
  std::string otherRow = row;
  // Only the digest differs now (9A16F5A5... becomes 0000F5A5...), so diff sees one name with
  // changed content.
  otherRow.replace(otherRow.find("9A16"), 4, "0000");
  const std::string changed = temp.Write("changed.json", "{\"data\":[" + otherRow + "]}");
  const std::string root = temp.MakeFolder("root");

  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"show", list}, shown + "\t9A16F5A5DF99FB8BAAB9E1981D9104DE\t5 B\n"},
      {{"check", list}, "unsafe " + shown + "\n"},
      {{"verify", list, "--root", root}, "unsafe " + shown + "\n"},
      {{"diff", empty, list}, "added " + shown + "\n"},
      {{"diff", list, empty}, "removed " + shown + "\n"},
      {{"diff", moved, list}, "moved a.txt -> \"" + shown + "\"\n"},
      {{"diff", list, moved}, "moved \"" + shown + "\" -> a.txt\n"},
      {{"diff", list, changed}, "changed " + shown + "\n"},
  };
  for (const auto& c : cases) {
    const testing::CliRun run = testing::RunTool(c.args);
    EXPECT_NE(run.out.find(c.line), std::string::npos) << c.args[0] << ": " << run.out;
    // Searches the whole output, not just the expected line, for a raw escape or bell byte.
    EXPECT_EQ(run.out.find_first_of("\x1b\x07"), std::string::npos) << c.args[0];
  }

  const testing::CliRun json = testing::RunTool({"diff", empty, list, "--json"});
  // Parsing turns the JSON escapes back into bytes, so the name must equal the unescaped original.
  EXPECT_EQ(nlohmann::json::parse(json.out)["added"][0]["file_name"], hostile);
}

}  // namespace
}  // namespace tarvelo
