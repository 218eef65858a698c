/*
 * Runs the diff command on pairs of file lists and checks its exit status, its text or JSON output
 * and its error text. The lists come either from folders that the fixtures write and scan, or from
 * JSON written row by row where a test needs duplicates, odd sizes or chosen digests. Lists that
 * differ give kExitFailure, equal ones kExitOk, and lists or arguments that cannot be used give 2
 * with nothing on stdout where that is checked. A moved file pairs an old row with a new one of
 * equal content, and TakeMovedName reads such output lines back to prove that no name is lost.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "tests/cli_run.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::RunTool;

// Two releases that differ in every way: a file added, one removed, one whose content
// changed, one renamed only in letter case (the same name), one unchanged.
class CliDiffTest : public ::testing::Test {
 protected:
  // The numbers the tests expect come from these contents: the download is the new app.exe with
  // 1536 bytes plus added.dll with 10, so 1546. Changing a length or adding a file here changes
  // the summaries below. One list is written as XML and the other as JSON, so a plain diff also
  // compares across the two formats.
  void SetUp() override {
    temp.Write("v1/same.txt", "same");
    temp.Write("v1/Case.txt", "case");
    temp.Write("v1/bin/app.exe", "version one");
    temp.Write("v1/old.txt", "old");
    temp.Write("v2/same.txt", "same");
    temp.Write("v2/CASE.TXT", "case");
    temp.WriteRepeated("v2/bin/app.exe", 'x', 1536);
    temp.Write("v2/new/added.dll", "0123456789");
    oldList = Scan("v1", "v1.xml");
    newList = Scan("v2", "v2.json");
  }

  // Passing the folder as its own --root makes the names relative to it. Otherwise v1 and v2 would
  // be part of the names and no row would match its counterpart. A failed scan is recorded with
  // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns a
  // string.
  std::string Scan(const std::string& folder, const std::string& list) {
    std::string path = temp.Path(list);
    EXPECT_EQ(RunTool({"scan", temp.Path(folder), "--root", temp.Path(folder), "-o", path}).status, 0);
    return path;
  }

  testing::TempFolder temp;
  std::string oldList, newList;
};

// Case.txt and CASE.TXT count as one unchanged file, which with same.txt makes 2 unchanged. 1546 /
// 1024 is about 1.51, hence the size in brackets. Finding differences is a failure status but not
// an error, so stderr stays empty.
TEST_F(CliDiffTest, NamesWhatWasAddedRemovedAndChanged) {
  CliRun run = RunTool({"diff", oldList, newList});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.out,
            "added new\\added.dll\n"
            "removed old.txt\n"
            "changed bin\\app.exe\n"
            "summary: 1 added, 1 removed, 0 moved, 1 changed, 2 unchanged, 1546 bytes to download (1.51 KB)\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(CliDiffTest, JsonCarriesTheSameForScripts) {
  CliRun run = RunTool({"diff", oldList, newList, "--json"});
  EXPECT_EQ(run.status, cli::kExitFailure);
  nlohmann::json document = nlohmann::json::parse(run.out);
  // ASSERT rather than EXPECT, since the lines after it index the first element and mean nothing
  // if the array is empty.
  ASSERT_EQ(document["added"].size(), 1u);
  EXPECT_EQ(document["added"][0]["file_name"], "new\\added.dll");
  EXPECT_EQ(document["added"][0]["size"], 10);
  EXPECT_EQ(document["added"][0]["md5"].get<std::string>().size(), 32u);
  ASSERT_EQ(document["removed"].size(), 1u);
  EXPECT_EQ(document["removed"][0]["file_name"], "old.txt");
  ASSERT_EQ(document["changed"].size(), 1u);
  EXPECT_EQ(document["changed"][0]["file_name"], "bin\\app.exe");
  // "version one" has 11 bytes. A changed row carries both sizes and both digests, while the
  // download counts the new size alone.
  EXPECT_EQ(document["changed"][0]["old_size"], 11);
  EXPECT_EQ(document["changed"][0]["new_size"], 1536);
  EXPECT_NE(document["changed"][0]["old_md5"], document["changed"][0]["new_md5"]);
  EXPECT_EQ(document["summary"],
            nlohmann::json::parse(
                R"({"added":1,"removed":1,"moved":0,"changed":1,"unchanged":2,"download_bytes":1546})"));
}

// A list compared with itself has no differences, so all four rows are unchanged. The second run
// puts --json before the lists, and shows that an empty category is still written as an empty
// array, so a script need not test whether the key exists.
TEST_F(CliDiffTest, EqualListsExitWithZero) {
  CliRun run = RunTool({"diff", oldList, oldList});
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.out, "summary: 0 added, 0 removed, 0 moved, 0 changed, 4 unchanged, 0 bytes to download (0 B)\n");
  run = RunTool({"diff", "--json", newList, newList});
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(nlohmann::json::parse(run.out)["added"], nlohmann::json::array());
}

TEST_F(CliDiffTest, TheFirstRowOfANameCountsAndDigestsIgnoreLetterCase) {
  std::string older = temp.Write("older.json", R"({"data":[
      {"file_name":"a.txt","md5":"ABCDEF00000000000000000000000000","size":"3"},
      {"file_name":"A.TXT","md5":"11111111111111111111111111111111","size":"9"},
      {"file_name":"b.txt","md5":"22222222222222222222222222222222","size":"4"}]})");
  std::string newer = temp.Write("newer.json", R"({"data":[
      {"file_name":"A.txt","md5":"abcdef00000000000000000000000000","size":"3"},
      {"file_name":"b.txt","md5":"22222222222222222222222222222222","size":"5"},
      {"file_name":"B.TXT","md5":"22222222222222222222222222222222","size":"4"}]})");
  CliRun run = RunTool({"diff", older, newer});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.out, "changed b.txt\nsummary: 0 added, 0 removed, 0 moved, 1 changed, 1 unchanged, 5 bytes to download (5 B)\n");
}

// Sizes come from the list: a crafted one must not make the sum wrap around.
TEST_F(CliDiffTest, SizesThatAddUpPast64BitsAreRefused) {
  // Each total is the added sizes plus changedSize, held against the signed 64-bit range.
  // 9223372036854775800 + 8 is one past the top, while 9223372036854775800 + 6 + 1 is exactly
  // 9223372036854775807 and must be accepted. In the last case -1 on top of the lowest value would
  // wrap to a large positive sum.
  const struct {
    const char* what;
    std::vector<const char*> addedSizes;
    const char* changedSize;
    bool refused;
  } cases[] = {
      {"two added past the top", {"9223372036854775800", "8"}, "1", true},
      {"an added and a changed file past the top", {"9223372036854775800"}, "8", true},
      {"up to the top exactly", {"9223372036854775800", "6"}, "1", false},
      {"past the bottom", {"-9223372036854775808"}, "-1", true},
  };
  // The old list has the one file c.bin, whose digest differs from the one in each new list, so
  // c.bin is always the changed file and the other rows are added.
  const std::string older = temp.Write(
      "older.json", R"({"data":[{"file_name":"c.bin","md5":"11111111111111111111111111111111","size":"1"}]})");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string rows = std::string(R"({"file_name":"c.bin","md5":"22222222222222222222222222222222","size":")") +
                       c.changedSize + "\"}";
    // The index goes into both the name and the end of the digest, so the added rows are distinct
    // files and none shares content with the old c.bin, which would make it a move.
    for (size_t i = 0; i < c.addedSizes.size(); ++i) {
      rows += ",{\"file_name\":\"added" + std::to_string(i) + "\",\"md5\":\"3333333333333333333333333333333" +
              std::to_string(i) + "\",\"size\":\"" + c.addedSizes[i] + "\"}";
    }
    const std::string newer = temp.Write("newer.json", "{\"data\":[" + rows + "]}");
    // The limit must hold in both output forms. A refusal leaves stdout empty, so a script never
    // gets half a report, and the message names the new list because its sizes are the ones added
    // up.
    for (bool json : {false, true}) {
      CliRun run = json ? RunTool({"diff", older, newer, "--json"}) : RunTool({"diff", older, newer});
      if (c.refused) {
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "tarvelo-cli diff: the sizes to download from " + newer +
                               " add up past 9223372036854775807 bytes; a size in that list is wrong\n");
      } else {
        EXPECT_EQ(run.status, cli::kExitFailure) << run.err;
        // The JSON text is searched rather than parsed, so this depends on the space after the
        // colon. The leading space in the plain form keeps a longer number with the same last
        // digits from matching.
        const char* total = json ? "\"download_bytes\": 9223372036854775807" : " 9223372036854775807 bytes to download";
        EXPECT_NE(run.out.find(total), std::string::npos) << run.out;
      }
    }
  }
}

// A release that renamed a file, moved one to another folder, moved two identical files
// together, and moved one file while changing it.
class CliDiffMovedTest : public CliDiffTest {
 protected:
  // The base SetUp is not called, so this folder holds r1 and r2 alone, and the inherited oldList
  // and newList point to their lists.
  void SetUp() override {
    temp.Write("r1/keep.txt", "keep");
    temp.Write("r1/old name.txt", "renamed");
    temp.Write("r1/a/one.dat", "twin");
    temp.Write("r1/a/two.dat", "twin");
    temp.Write("r1/bin/tool.exe", "tool v1");
    temp.Write("r1/docs/readme.txt", "read me");
    temp.Write("r2/keep.txt", "keep");
    temp.Write("r2/new name.txt", "renamed");
    temp.Write("r2/readme.txt", "read me");
    temp.Write("r2/b/one.dat", "twin");
    temp.Write("r2/b/two.dat", "twin");
    temp.Write("r2/tools/tool.exe", "tool v2");
    oldList = Scan("r1", "r1.xml");
    newList = Scan("r2", "r2.json");
  }
};

// tool.exe has 7 bytes in both releases, but "tool v1" and "tool v2" have different digests. With
// both its folder and its content changed nothing links the two rows, so it is one removed and one
// added file. Those 7 bytes are the whole download, as the four moved files add nothing to it.
TEST_F(CliDiffMovedTest, AMovedFileIsNotDownloadedAgain) {
  CliRun run = RunTool({"diff", oldList, newList});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.out,
            "added tools\\tool.exe\n"
            "removed bin\\tool.exe\n"
            "moved old name.txt -> new name.txt\n"
            "moved a\\one.dat -> b\\one.dat\n"
            "moved a\\two.dat -> b\\two.dat\n"
            "moved docs\\readme.txt -> readme.txt\n"
            "summary: 1 added, 1 removed, 4 moved, 0 changed, 1 unchanged, 7 bytes to download (7 B)\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(CliDiffMovedTest, JsonListsTheMovedPairs) {
  CliRun run = RunTool({"diff", "--json", oldList, newList});
  EXPECT_EQ(run.status, cli::kExitFailure);
  nlohmann::json document = nlohmann::json::parse(run.out);
  // The indexes below rely on the pairs standing in the same order as the text output: 1 and 2 are
  // the twins, 3 is readme.txt.
  ASSERT_EQ(document["moved"].size(), 4u);
  EXPECT_EQ(document["moved"][1]["old_file_name"], "a\\one.dat");
  EXPECT_EQ(document["moved"][1]["new_file_name"], "b\\one.dat");
  EXPECT_EQ(document["moved"][1]["size"], 4);
  EXPECT_EQ(document["moved"][1]["md5"], document["moved"][2]["md5"]);
  EXPECT_EQ(document["moved"][3]["new_file_name"], "readme.txt");
  EXPECT_EQ(document["added"].size(), 1u);
  EXPECT_EQ(document["removed"].size(), 1u);
  EXPECT_EQ(document["summary"]["moved"], 4);
  EXPECT_EQ(document["summary"]["download_bytes"], 7);
}

TEST_F(CliDiffTest, MoveCandidatesPairInListOrder) {
  // Three old rows share content that two new rows hold: the first two old rows go to
  // the new rows in the new list's order and the third stays removed. Digests match in
  // either letter case; a row without a digest is never a move, and the same digest
  // with another size is another file.
  std::string older = temp.Write("older.json", R"({"data":[
      {"file_name":"x1","md5":"ABCDEF00000000000000000000000000","size":"3"},
      {"file_name":"x2","md5":"ABCDEF00000000000000000000000000","size":"3"},
      {"file_name":"x3","md5":"ABCDEF00000000000000000000000000","size":"3"},
      {"file_name":"locked","md5":"","size":"0"},
      {"file_name":"short","md5":"11111111111111111111111111111111","size":"1"}]})");
  // y2 stands before y1 here, so x1 goes to y2 although the digits suggest y1. The row named long
  // shares its digest with short but has size 2 instead of 1, so the two do not pair. The download
  // is those 2 bytes plus 0 for "still locked".
  std::string newer = temp.Write("newer.json", R"({"data":[
      {"file_name":"long","md5":"11111111111111111111111111111111","size":"2"},
      {"file_name":"y2","md5":"abcdef00000000000000000000000000","size":"3"},
      {"file_name":"still locked","md5":"","size":"0"},
      {"file_name":"y1","md5":"ABCDEF00000000000000000000000000","size":"3"}]})");
  CliRun run = RunTool({"diff", older, newer});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.out,
            "added long\n"
            "added still locked\n"
            "removed x3\n"
            "removed locked\n"
            "removed short\n"
            "moved x1 -> y2\n"
            "moved x2 -> y1\n"
            "summary: 2 added, 3 removed, 2 moved, 0 changed, 0 unchanged, 2 bytes to download (2 B)\n");
  // A second run must give the same text, so pairing may not depend on anything that varies
  // between runs.
  EXPECT_EQ(RunTool({"diff", older, newer}).out, run.out);
}

TEST_F(CliDiffTest, UnreadableListsAndUsageErrorsExitWithTwo) {
  std::string broken = temp.Write("broken.json", "{\"data\":[");
  std::string csv = temp.Write("list.csv", "\"a\",\"b\",\"1\"");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"diff", broken, newList}, "tarvelo-cli diff: " + broken + " is not a list: not valid JSON, or not in UTF-8\n"},
      // The rest of the line is the system's own reason.
      {{"diff", oldList, temp.Path("missing.xml")}, "tarvelo-cli diff: cannot open " + temp.Path("missing.xml") + ": "},
      {{"diff", oldList, csv}, "tarvelo-cli diff: cannot read " + csv + ": a CSV list is written, never read\n"},
  };
  for (const auto& [args, message] : cases) {
    CliRun run = RunTool(args);
    EXPECT_EQ(run.status, 2);
    // Just the start is compared, because the message for a missing file goes on with text from
    // the system. If stderr is shorter than the message, substr returns what there is and the
    // comparison fails.
    EXPECT_EQ(run.err.substr(0, message.size()), message);
    EXPECT_EQ(run.out, "");
  }
  // No list, one list, three lists and an unknown option. The wording is left open here; there
  // must simply be some message.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"diff"}, {"diff", oldList}, {"diff", oldList, newList, oldList}, {"diff", oldList, newList, "--xml"}}) {
    CliRun run = RunTool(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err, "");
  }
}

// Takes one name of a "moved" line off the front of text: a quoted one undone as C reads
// a string literal, a plain one up to the first " -> " (or the end).
std::string TakeMovedName(std::string_view& text) {
  std::string name;
  if (text.empty() || text[0] != '"') {
    // find returns npos, the largest size_t, when there is no separator, and min turns that into
    // the length of the text. This is the case for the second name on a line.
    const size_t end = std::min(text.find(" -> "), text.size());
    name = text.substr(0, end);
    text.remove_prefix(end);
    return name;
  }
  size_t i = 1;
  for (; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] != '\\') {
      name += text[i];
      continue;
    }
    const char escaped = text[++i];
    // Exactly two hex digits are taken, so \x1b[31m gives the byte 0x1B and then the plain text
    // [31m. Here i stands on the x; adding 2 puts it on the last digit, and the loop's own step
    // moves past it.
    if (escaped == 'x') {
      name += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      // Any other escaped character stands for itself, which covers the quote and the backslash.
      name += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == 'r' ? '\r' : escaped;
    }
  }
  // i stands on the closing quote, and i + 1 drops it too. Without a closing quote i equals the
  // length, and min keeps remove_prefix from going past the end, which is undefined.
  text.remove_prefix(std::min(i + 1, text.size()));
  return name;
}

// A script splits "moved OLD -> NEW" and gets the names back, whatever they hold; the
// line never carries a raw control character to the terminal.
TEST(CliDiffMovedNames, AreQuotedWhereTheLineWouldBeAmbiguousAndComeBackWhole) {
  // The pairs put the separator inside either name, form something like it where two names meet,
  // and hold quotes, backslashes and control characters, among them the two-byte U+0085. The last
  // new name is the six characters "\x41" with its quotes, which must not come back as the letter
  // A.
  const std::pair<std::string, std::string> moves[] = {
      {"plain\\a.txt", "plain\\b.txt"},
      {"a -> b.txt", "c.txt"},
      {"d.txt", "e -> f.txt"},
      {"ends with -", "> starts with"},
      {"\"quoted\" and \\", "tab\there"},
      {"line\nbreak", "cr\r"},
      {"esc\x1b[31m", "c1\xC2\x85 and del\x7F"},
      {"\xE8\xB5\x84\xE6\xBA\x90 -> \xE8\xB5\x84", "\"\\x41\""},
  };
  nlohmann::json older = {{"data", nlohmann::json::array()}}, newer = older;
  for (size_t i = 0; i < std::size(moves); ++i) {
    // Each move gets its own digest, one hex digit repeated 32 times, and its own size. So an old
    // row can pair with one new row alone, and a wrong name in the result comes from the quoting
    // and not from the pairing. The digit string allows up to 16 moves.
    std::string digest(32, "0123456789ABCDEF"[i]);
    std::string size = std::to_string(i + 1);
    older["data"].push_back({{"file_name", moves[i].first}, {"md5", digest}, {"size", size}});
    newer["data"].push_back({{"file_name", moves[i].second}, {"md5", digest}, {"size", size}});
  }
  testing::TempFolder temp;
  CliRun run = RunTool({"diff", temp.Write("old.json", older.dump()), temp.Write("new.json", newer.dump())});
  EXPECT_EQ(run.status, cli::kExitFailure) << run.err;

  std::vector<std::pair<std::string, std::string>> parsed;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    // The cast matters where char is signed: the bytes of UTF-8 names would be negative there and
    // count as below 0x20. getline has already taken off the line feed.
    for (char c : line) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << line;
    if (line.rfind("moved ", 0) != 0) continue;
    std::string_view text(line);
    text.remove_prefix(6);
    std::string from = TakeMovedName(text);
    ASSERT_EQ(text.substr(0, 4), " -> ") << line;
    text.remove_prefix(4);
    std::string to = TakeMovedName(text);
    EXPECT_EQ(text, "") << line;
    parsed.emplace_back(from, to);
  }
  const std::vector<std::pair<std::string, std::string>> expected(std::begin(moves), std::end(moves));
  // Order counts as well. A raw line feed in a name would split its line in two and show up here
  // or in the checks above.
  EXPECT_EQ(parsed, expected);
  // Names that need no quotes are printed as they are.
  EXPECT_NE(run.out.find("moved plain\\a.txt -> plain\\b.txt\n"), std::string::npos);
  EXPECT_NE(run.out.find("moved ends with - -> > starts with\n"), std::string::npos);
  EXPECT_NE(run.out.find("moved \"a -> b.txt\" -> c.txt\n"), std::string::npos);
}

}  // namespace
}  // namespace tarvelo
