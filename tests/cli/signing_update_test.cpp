// update --pub: the list's signature, its expiry and its version against the one applied
// last, each refused before anything in the folder changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "cli/cli.h"
#include "tests/cli_run.h"
#include "tests/cli_update_releases.h"
#include "tests/test_files.h"
#include "update/state_folder.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::ReadBytes;
using testing::RunTool;

class SigningUpdateTest : public testing::TwoReleases {
 protected:
  void SetUp() override {
    TwoReleases::SetUp();
    key = temp.Path("release.key");
    ASSERT_EQ(RunTool({"keygen", key, "--no-password"}).status, cli::kExitOk);
  }

  void Sign(const std::string& list, const std::string& version, const std::string& signingKey) {
    CliRun run = RunTool({"sign", list, "--key", signingKey, "--list-version", version});
    ASSERT_EQ(run.status, cli::kExitOk) << run.err;
  }

  CliRun Update(const std::string& list) { return RunTool({"update", client, "--list", list, "--pub", key + ".pub"}); }

  std::string key;
};

TEST_F(SigningUpdateTest, AppliesAGoodListAndKeepsItsSignature) {
  Sign(newList, "2", key);
  CliRun run = Update(newList);
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_TRUE(Holds(newList));
  EXPECT_EQ(ReadBytes(StateFolderOf(client).AppliedSignature()), ReadBytes(newList + ".minisig"));
}

// A genuine older list is what a replay would offer.
TEST_F(SigningUpdateTest, RefusesAListOlderThanTheOneAppliedLast) {
  Sign(newList, "2", key);
  ASSERT_EQ(Update(newList).status, cli::kExitOk);
  Sign(oldList, "1", key);
  CliRun run = Update(oldList);
  EXPECT_EQ(run.status, cli::kExitUsage);
  EXPECT_NE(run.err.find("is version 1, below version 2 applied last; nothing was changed"), std::string::npos)
      << run.err;
  EXPECT_TRUE(Holds(newList));
  // The same version again is no step back.
  Sign(newList, "2", key);
  EXPECT_EQ(Update(newList).status, cli::kExitOk);
}

TEST_F(SigningUpdateTest, RefusesWhatTheKeyDidNotSign) {
  const std::string otherKey = temp.Path("other.key");
  ASSERT_EQ(RunTool({"keygen", otherKey, "--no-password"}).status, cli::kExitOk);
  struct Case {
    const char* what;
    std::function<void()> prepare;
    const char* message;
  };
  const Case cases[] = {
      {"a list changed after signing",
       [&] {
         Sign(newList, "2", key);
         temp.Write("v2/list.json", ReadBytes(newList) + " ");
       },
       "bad signature"},
      {"another key", [&] { Sign(newList, "2", otherKey); }, "none of the keys given"},
      {"no signature", [&] { std::filesystem::remove(testing::PathFromUtf8(newList + ".minisig")); },
       "cannot read the signature"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    CliRun run = Update(newList);
    EXPECT_EQ(run.status, cli::kExitUsage);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(Holds(oldList));
    ResetNewRelease();
  }
}

}  // namespace
}  // namespace tarvelo
