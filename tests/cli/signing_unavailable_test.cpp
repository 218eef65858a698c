/*
 * Checks a build without libsodium: each signing command must exit with 2, explain why on the
 * error stream and print nothing else.
 */
#include <gtest/gtest.h>

#include "cli/cli.h"
#include "tests/cli_run.h"

namespace tarvelo {
namespace {

TEST(CliSigningUnavailableTest, TheSigningCommandsPointToTheBuildsThatSign) {
  for (const char* command : {"keygen", "sign", "verify-signature"}) {
    // verify-signature takes no --key, yet the same message is expected, so it must precede any
    // usage error.
    testing::CliRun run = testing::RunTool({command, "list.xml", "--key", "release.key"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string("tarvelo-cli ") + command +
                           ": this build has no libsodium and cannot make or check signatures; the 64-bit Linux "
                           "and the Windows CLI can\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace tarvelo
