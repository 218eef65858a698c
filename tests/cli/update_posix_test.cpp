#include <gtest/gtest.h>

#include <sys/stat.h>

#include "cli/cli.h"
#include "tests/cli_run.h"
#include "tests/cli_update_releases.h"

namespace tarvelo {
namespace {

using testing::ReadBytes;
using testing::RunTool;

class CliUpdatePosixTest : public testing::TwoReleases {};

// Lists carry no permissions, so a replaced program keeps those it had: an updated
// executable stays executable.
TEST_F(CliUpdatePosixTest, AReplacedFileKeepsItsPermissions) {
  const std::string program = temp.Path("client/a.txt");
  ASSERT_EQ(chmod(program.c_str(), 0750), 0);
  ASSERT_EQ(RunTool({"update", client, "--list", newList}).status, cli::kExitOk);
  EXPECT_EQ(ReadBytes(program), "alpha2");
  struct stat info;
  ASSERT_EQ(stat(program.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0750u);
}

}  // namespace
}  // namespace tarvelo
