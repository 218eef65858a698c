// update --pub: the list's signature, its expiry and its version against the highest one
// applied, each refused before anything in the folder changes; and the trust an install
// keeps once it has applied a signed list.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "tests/cli_run.h"
#include "tests/cli_update_releases.h"
#include "tests/test_files.h"
#include "update/state_folder.h"
#ifndef _WIN32
#include "tests/minisign_tool.h"
#endif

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
  CliRun UpdateUnsigned(const std::string& list, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"update", client, "--list", list};
    args.insert(args.end(), more.begin(), more.end());
    return RunTool(args);
  }
  std::string TrustFile() const { return StateFolderOf(client).Trust(); }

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
  EXPECT_NE(run.err.find("is version 1, below version 2 applied before; nothing was changed"), std::string::npos)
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

// Each refusal of a signature has its own reason code in --json.
TEST_F(SigningUpdateTest, JsonNamesWhyASignatureIsRefused) {
  const std::string otherKey = temp.Path("other.key");
  ASSERT_EQ(RunTool({"keygen", otherKey, "--no-password"}).status, cli::kExitOk);
  Sign(newList, "2", key);
  ASSERT_EQ(Update(newList).status, cli::kExitOk);
  const std::string pub = key + ".pub";
  const struct {
    const char* what;
    std::function<void()> prepare;
    std::vector<std::string> more;
    const char* code;
  } cases[] = {
      {"an older version", [&] { Sign(oldList, "1", key); }, {"--pub", pub}, "below-floor"},
      {"another key", [&] { Sign(oldList, "3", otherKey); }, {"--pub", pub}, "bad-signature"},
      {"no signature", [&] { std::filesystem::remove(testing::PathFromUtf8(oldList + ".minisig")); }, {"--pub", pub},
       "list-unreadable"},
      {"no key", [&] { Sign(oldList, "3", key); }, {"--pub", temp.Path("none.pub")}, "bad-key"},
      {"no --pub", nullptr, {}, "unsigned"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.prepare) c.prepare();
    std::vector<std::string> more = c.more;
    more.push_back("--json");
    CliRun run = UpdateUnsigned(oldList, more);
    EXPECT_EQ(run.status, cli::kExitUsage) << run.err;
    const nlohmann::json document = nlohmann::json::parse(run.out);
    EXPECT_EQ(document["outcome"], "refused");
    EXPECT_EQ(document["reason"]["code"], c.code) << run.err;
    EXPECT_EQ("tarvelo-cli update: " + document["reason"]["message"].get<std::string>() + "\n", run.err);
    EXPECT_TRUE(Holds(newList));
  }
}

// The same list once without --pub used to drop the signature and with it the floor, so
// that a genuine older list then passed.
TEST_F(SigningUpdateTest, TheFloorOutlivesARunWithoutASignature) {
  Sign(newList, "2", key);
  ASSERT_EQ(Update(newList).status, cli::kExitOk);
  const std::string signature = ReadBytes(StateFolderOf(client).AppliedSignature());

  CliRun run = UpdateUnsigned(newList);
  EXPECT_EQ(run.status, cli::kExitUsage);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(client + " applied a signed list before; give --pub KEY, or --allow-unsigned to accept an "
                                  "unsigned list (a downgrade of trust); nothing was changed"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadBytes(StateFolderOf(client).AppliedSignature()), signature);

  // Asked for, the unsigned list is applied; the floor stays, and so does the refusal of
  // unsigned lists for the runs that do not ask.
  run = UpdateUnsigned(newList, {"--allow-unsigned"});
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(run.out, "up to date\n");
  EXPECT_FALSE(std::filesystem::exists(testing::PathFromUtf8(StateFolderOf(client).AppliedSignature())));
  EXPECT_EQ(UpdateUnsigned(newList).status, cli::kExitUsage);
  Sign(oldList, "1", key);
  run = Update(oldList);
  EXPECT_EQ(run.status, cli::kExitUsage);
  EXPECT_NE(run.err.find("is version 1, below version 2 applied before"), std::string::npos) << run.err;
  EXPECT_TRUE(Holds(newList));
}

// A rollback served as a plain list, where the client had a signed one.
TEST_F(SigningUpdateTest, AnUnsignedOlderListIsRefusedAfterASignedOne) {
  Sign(newList, "2", key);
  ASSERT_EQ(Update(newList).status, cli::kExitOk);
  const std::string trust = ReadBytes(TrustFile());
  CliRun run = UpdateUnsigned(oldList);
  EXPECT_EQ(run.status, cli::kExitUsage);
  EXPECT_NE(run.err.find("applied a signed list before"), std::string::npos) << run.err;
  EXPECT_TRUE(Holds(newList));
  EXPECT_EQ(ReadBytes(TrustFile()), trust);

  // --allow-unsigned takes the caller's word for an unsigned list, which has no version
  // to hold against the floor; a signed one below it stays refused.
  run = UpdateUnsigned(oldList, {"--allow-unsigned"});
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_TRUE(Holds(oldList));
  EXPECT_EQ(ReadBytes(TrustFile()), trust);
  Sign(oldList, "1", key);
  EXPECT_EQ(Update(oldList).status, cli::kExitUsage);
  EXPECT_EQ(RunTool({"update", client, "--list", newList, "--pub", key + ".pub", "--allow-unsigned"}).status,
            cli::kExitUsage);
}

// An install from before the trust file keeps the floor its applied signature gives.
TEST_F(SigningUpdateTest, TheTrustOfAnOlderInstallIsReadFromItsAppliedSignature) {
  Sign(newList, "2", key);
  ASSERT_EQ(Update(newList).status, cli::kExitOk);
  std::filesystem::remove(testing::PathFromUtf8(TrustFile()));
  EXPECT_EQ(UpdateUnsigned(newList).status, cli::kExitUsage);
  CliRun run = UpdateUnsigned(newList, {"--allow-unsigned"});
  ASSERT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(ReadBytes(TrustFile()), "tarvelo trust 1\nsigned\nfloor 2\n");
  Sign(oldList, "1", key);
  EXPECT_EQ(Update(oldList).status, cli::kExitUsage);
}

TEST_F(SigningUpdateTest, ATrustFileThatCannotBeReadRefusesTheRun) {
  Sign(newList, "2", key);
  const std::string trustFile = TrustFile();
  const std::string damaged[] = {
      "",
      "garbage\n",
      "tarvelo trust 1\n",
      "tarvelo trust 1\nsigned\n",
      "tarvelo trust 1\nsigned\nfloor \n",
      "tarvelo trust 1\nsigned\nfloor 03\n",
      "tarvelo trust 1\nsigned\nfloor 3",
      "tarvelo trust 1\r\nsigned\r\nfloor 3\r\n",
      "tarvelo trust 1\nsigned\nfloor 18446744073709551616\n",
      "tarvelo trust 1\nfloor 3\n",
      "tarvelo trust 2\nsigned\nfloor 3\n",
      "tarvelo trust 1\nsigned\nfloor 3\nfloor 9\n",
      std::string(5000, 'x'),
  };
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    ResetClient();
    temp.Write("client/.tarvelo/trust", text);
    const auto written = std::filesystem::last_write_time(testing::PathFromUtf8(trustFile));
    for (const CliRun& run : {Update(newList), UpdateUnsigned(newList, {"--allow-unsigned"})}) {
      EXPECT_EQ(run.status, cli::kExitFailure);
      EXPECT_NE(run.err.find(trustFile + " is not a trust file this updater wrote; nothing was changed"),
                std::string::npos)
          << run.err;
    }
    EXPECT_TRUE(Holds(oldList));
    EXPECT_EQ(ReadBytes(trustFile), text);
    EXPECT_EQ(std::filesystem::last_write_time(testing::PathFromUtf8(trustFile)), written);
  }
}

#ifndef _WIN32
// A version its signer did not write as a plain number is no version a client may guess.
TEST_F(SigningUpdateTest, RefusesASignatureWhoseVersionCannotBeRead) {
  for (const char* version : {"abc", "7 ", "", "18446744073709551616", "1.2"}) {
    SCOPED_TRACE(version);
    ASSERT_EQ(testing::RunMinisign({"-S", "-s", key, "-m", newList, "-t", std::string("release\tversion:") + version}),
              0);
    CliRun run = Update(newList);
    EXPECT_EQ(run.status, cli::kExitUsage);
    EXPECT_NE(run.err.find("bad signature: the trusted comment in " + newList +
                           ".minisig gives the version or the expiry twice, or one that is not a plain number; "
                           "nothing was changed"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(Holds(oldList));
  }
}
#endif

}  // namespace
}  // namespace tarvelo
