#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/cli.h"
#include "common/text.h"
#include "scan/feature_digest.h"
#include "tests/cli_run.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::RunTool;

// A release folder, its list (kept outside it), and a client copy to check.
class CliVerifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"release", "client"}) {
      std::string base = std::string(folder) + "/";
      temp.Write(base + "a.txt", "alpha");
      temp.Write(base + "sub/b.txt", "bravo");
      temp.WriteRepeated(base + "sub/c.bin", 'c', 1048576 + 5);
    }
    list = temp.Path("release.json");
    ASSERT_EQ(RunTool({"scan", temp.Path("release"), "--root", temp.Path("release"), "-o", list}).status, 0);
    client = temp.Path("client");
  }

  testing::TempFolder temp;
  std::string list;
  std::string client;
};

TEST_F(CliVerifyTest, AnIdenticalFolderPasses) {
  for (const char* jobs : {"1", "3"}) {
    CliRun run = RunTool({"verify", list, "--root", client, "--extra", "--jobs", jobs});
    EXPECT_EQ(run.status, cli::kExitOk);
    EXPECT_EQ(run.out, "summary: 3 ok, 0 changed, 0 missing, 0 extra\n");
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(CliVerifyTest, ReportsEachKindOfDifference) {
  temp.Write("client/a.txt", "alpha!");
  std::filesystem::remove(testing::PathFromUtf8(temp.Path("client/sub/b.txt")));
  temp.Write("client/sub/new.txt", "new");

  CliRun run = RunTool({"verify", list, "--root", client});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.out, "changed a.txt\nmissing sub\\b.txt\nsummary: 1 ok, 1 changed, 1 missing\n");

  run = RunTool({"verify", list, "--root", client, "--extra"});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.out, "changed a.txt\nmissing sub\\b.txt\nextra sub\\new.txt\n"
                     "summary: 1 ok, 1 changed, 1 missing, 1 extra\n");

  // Excluded names are neither checked nor counted as extra.
  run = RunTool({"verify", list, "--root", client, "--extra", "--exclude", "SUB\\*", "--exclude", "a.*"});
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.out, "summary: 0 ok, 0 changed, 0 missing, 3 excluded, 0 extra\n");
}

TEST_F(CliVerifyTest, AnExtraFileFailsOnlyWhenExtrasAreAskedFor) {
  temp.Write("client/sub/deeper/x.tmp", "x");
  EXPECT_EQ(RunTool({"verify", list, "--root", client}).status, cli::kExitOk);
  CliRun run = RunTool({"verify", list, "--root", client, "--extra"});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.out, "extra sub\\deeper\\x.tmp\nsummary: 3 ok, 0 changed, 0 missing, 1 extra\n");
}

TEST_F(CliVerifyTest, ComparesSizeAsWellAsDigestAndChecksTheFirstRowOfAName) {
  // a.txt's digest in lower case with the right size passes; the second row of the
  // same name is a duplicate, not checked; c.bin has the right digest but a wrong size.
  std::string lowerA = ToAsciiLower(ComputeFeatureDigest(temp.Path("client/a.txt")));
  std::string digestC = ComputeFeatureDigest(temp.Path("client/sub/c.bin"));
  std::string handMade = temp.Write("hand.json", "{\"data\":["
      "{\"file_name\":\"a.txt\",\"md5\":\"" + lowerA + "\",\"size\":\"5\"},"
      "{\"file_name\":\"A.TXT\",\"md5\":\"00000000000000000000000000000000\",\"size\":\"5\"},"
      "{\"file_name\":\"sub\\\\c.bin\",\"md5\":\"" + digestC + "\",\"size\":\"1048580\"}]}");
  CliRun run = RunTool({"verify", handMade, "--root", client});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.out, "duplicate A.TXT\nchanged sub\\c.bin\nsummary: 1 ok, 1 changed, 0 missing, 1 duplicate\n");
}

TEST_F(CliVerifyTest, UnreadableListsAndUsageErrorsExitWithTwo) {
  std::string broken = temp.Write("broken.xml", "<UpdateList><Param");
  CliRun run = RunTool({"verify", broken, "--root", client});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "此XML文件格式不支持或结构已损坏。\n" + broken + "\n");
  EXPECT_EQ(run.out, "");

  const std::vector<std::string> cases[] = {
      {"verify"},
      {"verify", list},
      {"verify", list, "--root"},
      {"verify", list, list, "--root", client},
      {"verify", list, "--root", client, "--jobs", "0"},
      {"verify", list, "--root", client, "--bogus"},
      {"verify", list, "--root", temp.Path("no-such-folder")},
  };
  for (const auto& args : cases) {
    run = RunTool(args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
  }
}

}  // namespace
}  // namespace tarvelo
