// An update stopped after each of its changes to the folder in turn, as a power cut
// would stop it (the test build's TARVELO_FAULT_AFTER), then recovered and run again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cli/cli.h"
#include "tests/cli_run.h"
#include "tests/cli_update_releases.h"
#include "update/file_changes.h"
#include "update/state_folder.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::RunTool;

class UpdatePowerCutTest : public testing::TwoReleases {
 protected:
  // The update in a child process that the seam ends after the given change.
  CliRun UpdateStoppedAfter(long change) {
    setenv("TARVELO_FAULT_AFTER", std::to_string(change).c_str(), 1);
    CliRun run = testing::RunToolInChild({"update", client, "--list", newList, "--quiet"});
    unsetenv("TARVELO_FAULT_AFTER");
    return run;
  }
};

TEST_F(UpdatePowerCutTest, EveryStepEndsAsTheOldOrTheNewRelease) {
  const std::string pristineClient = temp.Path("pristine");
  std::filesystem::copy(temp.path() / "client", pristineClient, std::filesystem::copy_options::recursive);
  long change = 1;
  for (;; ++change) {
    SCOPED_TRACE("stopped after change " + std::to_string(change));
    CliRun stopped = UpdateStoppedAfter(change);
    if (stopped.status == cli::kExitOk) break;  // the run makes fewer changes than that
    ASSERT_EQ(stopped.status, kFaultExitStatus) << stopped.err;

    // A run whose list cannot be read still recovers first, and only recovers.
    CliRun recovering = RunTool({"update", client, "--list", temp.Path("no such list.json")});
    EXPECT_EQ(recovering.status, cli::kExitUsage) << recovering.err;
    EXPECT_FALSE(PathExists(StateFolderOf(client).Journal()));
    const bool old = Holds(oldList), updated = Holds(newList);
    EXPECT_TRUE(old || updated) << "a mix of the releases after recovery";

    CliRun finishing = RunTool({"update", client, "--list", newList});
    EXPECT_EQ(finishing.status, cli::kExitOk) << finishing.err;
    EXPECT_TRUE(Holds(newList));
    if (updated) {
      EXPECT_EQ(finishing.out, "up to date\n");
    }

    std::filesystem::remove_all(temp.path() / "client");
    std::filesystem::copy(pristineClient, temp.path() / "client", std::filesystem::copy_options::recursive);
  }
  // Staging, the journal, each backup and rename, the removals and the clean-up: a few
  // dozen changes, every one of them tried.
  EXPECT_GT(change, 20);
}

}  // namespace
}  // namespace tarvelo
