// update --pub reads a signature up to the bound verify-signature reads one with: a file
// of any size where the signature should be is refused before it is read, as what it
// should have been.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/update_location.h"
#include "signing/minisign_text.h"
#include "tests/cli_update_releases.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::RunTool;

static_assert(cli::kSignatureRead.maxBytes == signing::kMaxMinisignFileBytes);

class SigningUpdateBoundsTest : public testing::TwoReleases {};

TEST_F(SigningUpdateBoundsTest, ASignatureLargerThanASignatureCanBeIsRefused) {
  const std::string key = temp.Path("release.key");
  ASSERT_EQ(RunTool({"keygen", key, "--no-password"}).status, cli::kExitOk);
  struct Case {
    int64_t bytes;
    const char* says;
  };
  const Case cases[] = {
      {signing::kMaxMinisignFileBytes + 1, "list.json.minisig is too large to be a signature (more than 64 KiB)"},
      {int64_t{200} << 20, "list.json.minisig is too large to be a signature (more than 64 KiB)"},
      // Within the bound, it is read and found to be no signature.
      {signing::kMaxMinisignFileBytes, "list.json.minisig is not a minisign signature"},
  };
  for (const Case& c : cases) {
    std::filesystem::resize_file(temp.Write("v2/list.json.minisig", ""), static_cast<uintmax_t>(c.bytes));
    CliRun run = RunTool({"update", client, "--list", newList, "--pub", key + ".pub"});
    EXPECT_EQ(run.status, cli::kExitUsage) << c.bytes;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.bytes << ": " << run.err;
    EXPECT_TRUE(Holds(oldList)) << c.bytes;
  }
}

}  // namespace
}  // namespace tarvelo
