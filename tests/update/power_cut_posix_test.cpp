// An update stopped after each of its changes to the folder in turn, as a power cut
// would stop it (the test build's TARVELO_FAULT_AFTER), and killed at random moments;
// each time the next run recovers and finishes. The switch alone is stopped the same way
// and recovered from what it left.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "cli/cli.h"
#include "common/file_system.h"
#include "tests/cli_run.h"
#include "tests/cli_update_releases.h"
#include "tests/update/switch_fixture.h"
#include "update/file_changes.h"
#include "update/state_folder.h"
#include "update/switch_release.h"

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

  // A run whose list cannot be read still recovers first, and only recovers: then the
  // folder must be one release or the other. Returns whether it is the new one.
  bool RecoverOnly() {
    CliRun recovering = RunTool({"update", client, "--list", temp.Path("no such list.json")});
    EXPECT_EQ(recovering.status, cli::kExitUsage) << recovering.err;
    EXPECT_FALSE(PathExists(StateFolderOf(client).Journal()));
    const bool old = Holds(oldList), updated = Holds(newList);
    EXPECT_TRUE(old || updated) << "a mix of the releases after recovery";
    return updated;
  }

  void FinishUpdate(bool alreadyUpdated) {
    CliRun finishing = RunTool({"update", client, "--list", newList});
    EXPECT_EQ(finishing.status, cli::kExitOk) << finishing.err;
    EXPECT_TRUE(Holds(newList));
    if (alreadyUpdated) {
      EXPECT_EQ(finishing.out, "up to date\n");
    }
  }
};

TEST_F(UpdatePowerCutTest, EveryStepEndsAsTheOldOrTheNewRelease) {
  long change = 1;
  for (;; ++change) {
    SCOPED_TRACE("stopped after change " + std::to_string(change));
    CliRun stopped = UpdateStoppedAfter(change);
    if (stopped.status == cli::kExitOk) break;  // the run makes fewer changes than that
    ASSERT_EQ(stopped.status, kFaultExitStatus) << stopped.err;
    FinishUpdate(RecoverOnly());
    ResetClient();
  }
  // Staging, the journal, each backup and rename, the removals and the clean-up: a few
  // dozen changes, every one of them tried.
  EXPECT_GT(change, 20);
}

// A staged file damaged while the run was down (its last writes lost) cannot finish the
// switch: the recovery puts the old release back, from wherever the switch stopped.
TEST_F(UpdatePowerCutTest, ADamagedStagedFileRollsTheSwitchBack) {
  const StateFolder state = StateFolderOf(client);
  int rolledBack = 0;
  for (long change = 1;; ++change) {
    SCOPED_TRACE("stopped after change " + std::to_string(change));
    CliRun stopped = UpdateStoppedAfter(change);
    if (stopped.status == cli::kExitOk) break;
    ASSERT_EQ(stopped.status, kFaultExitStatus) << stopped.err;
    // Release files are staged under numbers, the applied list under its own name: the
    // last release file still waiting is damaged.
    std::string staged;
    long last = -1;
    std::string journalText;
    std::optional<Journal> journal;
    if (ReadWholeFile(state.Journal(), journalText)) journal = DecodeJournal(journalText);
    if (journal) {
      StateFolder run = state;
      run.run = journal->run;
      for (const auto& entry : std::filesystem::directory_iterator(run.Staging())) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos && std::stol(name) > last) {
          last = std::stol(name);
          staged = entry.path().string();
        }
      }
    }
    if (!staged.empty()) {
      temp.Write(staged.substr(temp.Path().size() + 1), "damaged");
      CliRun recovering = RunTool({"update", client, "--list", temp.Path("no such list.json")});
      EXPECT_NE(recovering.err.find("undid the update an earlier run left"), std::string::npos) << recovering.err;
      EXPECT_TRUE(Holds(oldList));
      EXPECT_FALSE(PathExists(state.Journal()));
      ++rolledBack;
    }
    ResetClient();
  }
  EXPECT_GT(rolledBack, 0);
}

TEST_F(UpdatePowerCutTest, KilledAtRandomMomentsEndsAsOneRelease) {
  // A release large enough that a kill lands inside the work: 40 files of 256 KiB.
  for (int i = 0; i < 40; ++i) temp.WriteRepeated("v2/data/part" + std::to_string(i), char('a' + i % 26), 262144);
  ASSERT_EQ(RunTool({"scan", temp.Path("v2"), "--root", temp.Path("v2"), "-o", newList}).status, 0);
  const auto start = std::chrono::steady_clock::now();
  FinishUpdate(false);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

  std::mt19937 random(20261214);
  std::uniform_int_distribution<long> moment(0, whole.count());
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ResetClient();
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
      CliRun run = RunTool({"update", client, "--list", newList, "--quiet"});
      _exit(run.status);
    }
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    FinishUpdate(RecoverOnly());
  }
}

// The switch in a child process that the seam ends after the given change; the child's
// exit status.
int SwitchStoppedAfter(long change, const testing::Install& install) {
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    alarm(60);
    setenv("TARVELO_FAULT_AFTER", std::to_string(change).c_str(), 1);
    StartCountingFileChanges();
    _exit(SwitchRelease(install.state, install.steps).outcome == SwitchOutcome::Switched ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Wherever the switch stops, its journal is there whole or not at all. With a journal the
// recovery finishes the switch, or undoes it when a new file was damaged meanwhile;
// without one the folder is already one release. Either way nothing is left beside it.
TEST(SwitchReleasePowerCut, WhateverItLeavesRecoversToOneRelease) {
  for (bool damage : {false, true}) {
    long change = 1;
    for (;; ++change) {
      SCOPED_TRACE((damage ? "damaged, stopped after change " : "stopped after change ") + std::to_string(change));
      testing::Install install;
      install.StepsToTheNewRelease();
      const int status = SwitchStoppedAfter(change, install);
      if (status == 0) break;  // the switch makes fewer changes than that
      ASSERT_EQ(status, kFaultExitStatus);
      const bool journal = PathExists(install.state.Journal());
      if (journal) {
        std::string text;
        ASSERT_TRUE(ReadWholeFile(install.state.Journal(), text));
        EXPECT_EQ(DecodeJournal(text), install.Written());
      }
      // The new file in its own folder, damaged where the switch left it.
      const bool damaged = damage && journal && PathExists(install.Staged("1"));
      if (damaged) testing::WriteBytes(install.Staged("1"), std::string(7, '\0'));
      const RecoveryResult recovery = RecoverInterruptedSwitch(install.state);
      const testing::Files files = testing::FilesUnder(install.root);
      if (!journal) {
        EXPECT_EQ(recovery.outcome, RecoveryOutcome::Nothing);
        EXPECT_TRUE(files == testing::kOldRelease || files == testing::kNewRelease);
      } else if (damaged) {
        EXPECT_EQ(recovery.outcome, RecoveryOutcome::RolledBack);
        EXPECT_EQ(files, testing::kOldRelease);
      } else {
        EXPECT_EQ(recovery.outcome, RecoveryOutcome::FinishedForward);
        EXPECT_EQ(files, testing::kNewRelease);
      }
      install.ExpectNothingLeft();
    }
    // The backup folder and the journal, a move away and a move in per file, the
    // removal, and the clean-up: every one of them tried.
    EXPECT_GT(change, 8);
  }
}

}  // namespace
}  // namespace tarvelo
