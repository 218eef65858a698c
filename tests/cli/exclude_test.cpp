#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "tests/cli_run.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::RunTool;

// Byte caches at several depths, in several letter cases, and a file that has the
// folders' name; a folder with a name beyond ASCII.
class CliExcludeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) temp.Write(std::string("rel/") + Slashed(name), name);
    rel = temp.Path("rel");
    list = temp.Path("list.json");
  }

  static std::string Slashed(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
  }

  // The names of the list's rows, in no particular order.
  std::set<std::string> ListedNames() const {
    std::set<std::string> names;
    const nlohmann::json document = nlohmann::json::parse(testing::ReadBytes(list));
    for (const auto& row : document["data"]) names.insert(row["file_name"]);
    return names;
  }

  static constexpr const char* kNames[] = {
      "x.txt",
      "__pycache__\\a.pyc",
      "lib\\y.py",
      "lib\\__pycache__\\b.pyc",
      "lib\\deep\\__PyCache__\\c.pyc",
      "other\\__pycache__",
      "lib\\\xD0\x9A\xD1\x8D\xD1\x88\\d.bin",  // Кэш
  };
  testing::TempFolder temp;
  std::string rel;
  std::string list;
};

TEST_F(CliExcludeTest, ScanCountsWhatItLeftOutAndNamesWhatMatchedNothing) {
  const struct {
    std::vector<std::string> options;
    std::set<std::string> leftOut;
    int excluded;
    int excludedFolders;
    std::string err;
  } cases[] = {
      // A pattern is anchored at the root: the top folder's contents only...
      {{"--exclude", "__pycache__\\*"}, {"__pycache__\\a.pyc"}, 1, 0, ""},
      // ...and below it, at any depth, with A-Z in either case.
      {{"--exclude", "*\\__pycache__\\*"}, {"lib\\__pycache__\\b.pyc", "lib\\deep\\__PyCache__\\c.pyc"}, 2, 0, ""},
      {{"--exclude", "__pycache__\\*", "--exclude", "*/__pycache__/*"},
       {"__pycache__\\a.pyc", "lib\\__pycache__\\b.pyc", "lib\\deep\\__PyCache__\\c.pyc"},
       3,
       0,
       ""},
      // A folder name at every depth, in any case, the file of that name kept.
      {{"--exclude-dir", "__pycache__"},
       {"__pycache__\\a.pyc", "lib\\__pycache__\\b.pyc", "lib\\deep\\__PyCache__\\c.pyc"},
       0,
       3,
       ""},
      // Compared as a Windows client compares names, beyond A-Z: кэш is Кэш.
      {{"--exclude-dir", "\xD0\xBA\xD1\x8D\xD1\x88"}, {"lib\\\xD0\x9A\xD1\x8D\xD1\x88\\d.bin"}, 0, 1, ""},
      // A pattern that names a folder leaves it out whole.
      {{"--exclude", "lib\\deep"}, {"lib\\deep\\__PyCache__\\c.pyc"}, 0, 1, ""},
      {{"--exclude", "*.nope", "--exclude", "x.txt", "--exclude-dir", "nope"},
       {"x.txt"},
       1,
       0,
       "tarvelo-cli scan: exclude pattern '*.nope' matched nothing\n"
       "tarvelo-cli scan: exclude folder 'nope' matched nothing\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options[1]);
    std::vector<std::string> args = {"scan", rel, "--root", rel, "-o", list, "--json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    CliRun run = RunTool(args);
    EXPECT_EQ(run.status, cli::kExitOk);
    EXPECT_EQ(run.err, c.err);
    const nlohmann::json summary = nlohmann::json::parse(run.out)["summary"];
    EXPECT_EQ(summary["excluded"], c.excluded);
    EXPECT_EQ(summary["excluded_folders"], c.excludedFolders);
    std::set<std::string> kept;
    for (const char* name : kNames) {
      if (c.leftOut.count(name) == 0) kept.insert(name);
    }
    EXPECT_EQ(ListedNames(), kept);
    EXPECT_EQ(summary["rows"], kept.size());
  }
}

// Without --root the names begin with the source's own folder, so a pattern written for
// the top folder meets nothing: said, and the scan's status is what it would have been.
TEST_F(CliExcludeTest, APatternThatMissesItsFolderIsNamed) {
  CliRun run = RunTool({"scan", rel, "--exclude", "__pycache__\\*", "--quiet"});
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.err, "tarvelo-cli scan: exclude pattern '__pycache__\\*' matched nothing\n");
  EXPECT_NE(run.out.find("rel\\__pycache__\\a.pyc"), std::string::npos);
}

TEST_F(CliExcludeTest, TheSummaryLineCountsWhatWasLeftOut) {
  CliRun run = RunTool({"scan", rel, "--root", rel, "-o", list, "--exclude", "*.pyc", "--exclude-dir", "other"});
  EXPECT_EQ(run.status, cli::kExitOk);
  const std::regex line(
      "tarvelo-cli scan: 3 files, 0\\.0 MB listed in [0-9]+\\.[0-9]{2} s; 3 excluded, 1 excluded folders, 0 skipped, "
      "0 unreadable, 0 unreadable folders, 0 unsafe, 0 duplicate\n");
  EXPECT_TRUE(std::regex_match(run.err, line)) << run.err;

  run = RunTool({"scan", rel, "--root", rel, "-o", list, "--quiet"});
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.err, "");
}

// A client's byte caches differ from the release's: left out by name, they are neither
// checked nor extra.
TEST_F(CliExcludeTest, VerifyLeavesOutFoldersByName) {
  ASSERT_EQ(RunTool({"scan", rel, "--root", rel, "-o", list}).status, cli::kExitOk);
  std::filesystem::remove(testing::PathFromUtf8(temp.Path("rel/__pycache__/a.pyc")));
  temp.Write("rel/lib/__pycache__/b.pyc", "rebuilt");
  temp.Write("rel/lib/deep/__PyCache__/new.pyc", "new");
  ASSERT_EQ(RunTool({"verify", list, "--root", rel, "--extra"}).status, cli::kExitFailure);

  CliRun run = RunTool({"verify", list, "--root", rel, "--extra", "--exclude-dir", "__PYCACHE__", "--exclude-dir",
                        "nope"});
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.out,
            "summary: 4 ok, 0 changed, 0 missing, "
            "0 unreadable, 0 duplicate, 0 unsafe, 3 excluded, 0 extra, 0 unreadable folders\n");
  EXPECT_EQ(run.err, "tarvelo-cli verify: exclude folder 'nope' matched nothing\n");
}

TEST(CliExcludeDir, TakesOneFolderName) {
  testing::TempFolder temp;
  temp.Write("pub/a.txt", "abc");
  for (const char* name : {"a/b", "a\\b", "", ".", ".."}) {
    CliRun run = RunTool({"scan", temp.Path("pub"), "--exclude-dir", name});
    EXPECT_EQ(run.status, cli::kExitUsage) << name;
    EXPECT_EQ(run.out, "") << name;
    EXPECT_NE(run.err.find("--exclude-dir takes the name of a folder"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace tarvelo
