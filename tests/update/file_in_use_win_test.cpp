/*
 * Checks what an update does on Windows when another holder keeps a file open, and how that holder
 * is found. The tests take the hold themselves with ExclusiveHold, so the holder is the test
 * process and its id is known. The first runs a whole update against the hold and then without it;
 * the second asks ProgramsHoldingFile directly.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli.h"
#include "tests/cli_run.h"
#include "tests/cli_update_releases.h"
#include "tests/exclusive_hold_win.h"
#include "update/file_holders.h"
#include "update/state_folder.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::ExclusiveHold;
using testing::RunTool;

std::string ThisProcess() { return "(process " + std::to_string(GetCurrentProcessId()) + ")"; }

// Wine's Restart Manager lists no process for any file; only Windows can answer here.
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

class UpdateFileInUseTest : public testing::TwoReleases {};

TEST_F(UpdateFileInUseTest, AHeldFileRollsTheSwitchBackAndIsNamed) {
  const std::string held = temp.Path("client/a.txt");
  ExclusiveHold program(held);
  ASSERT_TRUE(program.held());
  CliRun run = RunTool({"update", client, "--list", newList});
  // Let go before the checks, which need a.txt readable, and before the second update, which has
  // to replace it.
  program.Release();

  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_NE(run.err.find("cannot replace " + held), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("every file is back as it was"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(Holds(oldList));
  // With no journal left, the second run starts afresh and has nothing to recover.
  EXPECT_FALSE(PathExists(StateFolderOf(client).Journal()));

  // Once the program lets go, the same update goes through.
  CliRun again = RunTool({"update", client, "--list", newList});
  EXPECT_EQ(again.status, cli::kExitOk) << again.err;
  EXPECT_TRUE(Holds(newList));
}

TEST_F(UpdateFileInUseTest, TheHolderIsTheProcessThatHasTheFileOpen) {
  if (UnderWine()) GTEST_SKIP() << "Wine's Restart Manager names no holder";
  const std::string held = temp.Path("client/keep.bin");
  // Empty before the hold, so the one holder found later comes from it.
  EXPECT_TRUE(ProgramsHoldingFile(held).empty());
  ExclusiveHold program(held);
  ASSERT_TRUE(program.held());
  const std::vector<std::string> holders = ProgramsHoldingFile(held);
  // Stops the test on a wrong count, as holders[0] is read next.
  ASSERT_EQ(holders.size(), 1u);
  EXPECT_NE(holders[0].find(ThisProcess()), std::string::npos) << holders[0];
}

}  // namespace
}  // namespace tarvelo
