#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>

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
  // bin/app.exe goes from 11 bytes to 1536 and added.dll brings 10: together the 1546 bytes the
  // tests expect. One list is XML and the other JSON, so comparing them also crosses formats.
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

  // Using the folder as its own root keeps v1 and v2 out of the names, so rows of both lists can
  // match. The extension of list picks the format. ASSERT would not compile here, as it returns
  // without a value from a function that must return one.
  std::string Scan(const std::string& folder, const std::string& list) {
    std::string path = temp.Path(list);
    EXPECT_EQ(RunTool({"scan", temp.Path(folder), "--root", temp.Path(folder), "-o", path}).status, 0);
    return path;
  }

  testing::TempFolder temp;
  std::string oldList, newList;
};

TEST_F(CliDiffTest, NamesWhatWasAddedRemovedAndChanged) {
  CliRun run = RunTool({"diff", oldList, newList});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.out,
            "added new\\added.dll\n"
            "removed old.txt\n"
            "changed bin\\app.exe\n"
            "summary: 1 added, 1 removed, 1 changed, 2 unchanged, 1546 bytes to download (1.51 KB)\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(CliDiffTest, JsonCarriesTheSameForScripts) {
  CliRun run = RunTool({"diff", oldList, newList, "--json"});
  EXPECT_EQ(run.status, cli::kExitFailure);
  nlohmann::json document = nlohmann::json::parse(run.out);
  ASSERT_EQ(document["added"].size(), 1u);
  EXPECT_EQ(document["added"][0]["file_name"], "new\\added.dll");
  EXPECT_EQ(document["added"][0]["size"], 10);
  EXPECT_EQ(document["added"][0]["md5"].get<std::string>().size(), 32u);
  ASSERT_EQ(document["removed"].size(), 1u);
  EXPECT_EQ(document["removed"][0]["file_name"], "old.txt");
  ASSERT_EQ(document["changed"].size(), 1u);
  EXPECT_EQ(document["changed"][0]["file_name"], "bin\\app.exe");
  EXPECT_EQ(document["changed"][0]["old_size"], 11);
  EXPECT_EQ(document["changed"][0]["new_size"], 1536);
  EXPECT_NE(document["changed"][0]["old_md5"], document["changed"][0]["new_md5"]);
  EXPECT_EQ(document["summary"],
            nlohmann::json::parse(
                R"({"added":1,"removed":1,"changed":1,"unchanged":2,"download_bytes":1546})"));
}

TEST_F(CliDiffTest, EqualListsExitWithZero) {
  CliRun run = RunTool({"diff", oldList, oldList});
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.out, "summary: 0 added, 0 removed, 0 changed, 4 unchanged, 0 bytes to download (0 B)\n");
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
  EXPECT_EQ(run.out, "changed b.txt\nsummary: 0 added, 0 removed, 1 changed, 1 unchanged, 5 bytes to download (5 B)\n");
}

TEST_F(CliDiffTest, UnreadableListsAndUsageErrorsExitWithTwo) {
  std::string broken = temp.Write("broken.json", "{\"data\":[");
  std::string csv = temp.Write("list.csv", "\"a\",\"b\",\"1\"");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"diff", broken, newList}, "此JSON文件格式不支持或结构已损坏。\n" + broken + "\n"},
      {{"diff", oldList, temp.Path("missing.xml")}, "此XML文件格式不支持或结构已损坏。\n" + temp.Path("missing.xml") + "\n"},
      {{"diff", oldList, csv}, "不支持此类型格式。\n" + csv + "\n"},
  };
  for (const auto& [args, message] : cases) {
    CliRun run = RunTool(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, message);
    EXPECT_EQ(run.out, "");
  }
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"diff"}, {"diff", oldList}, {"diff", oldList, newList, oldList}, {"diff", oldList, newList, "--xml"}}) {
    CliRun run = RunTool(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err, "");
  }
}

}  // namespace
}  // namespace tarvelo
