#include <gtest/gtest.h>

#include "cli/cli.h"
#include "tests/cli_run.h"

namespace tarvelo {
namespace {

TEST(CliSigningUnavailableTest, TheSigningCommandsPointToTheLinuxCli) {
  for (const char* command : {"keygen", "sign", "verify-signature"}) {
    testing::CliRun run = testing::RunTool({command, "list.xml", "--key", "release.key"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string("tarvelo-cli ") + command +
                           ": signing is available in the 64-bit Linux CLI; this build cannot make or check "
                           "signatures\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace tarvelo
