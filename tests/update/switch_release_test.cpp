#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/file_system.h"
#include "tests/update/switch_fixture.h"
#include "update/switch_release.h"

namespace tarvelo {
namespace {

using testing::FilesUnder;
using testing::Install;
using testing::kNewRelease;
using testing::kOldRelease;

void Move(const std::string& from, const std::string& to) {
  std::filesystem::create_directories(testing::PathFromUtf8(to).parent_path());
  std::filesystem::rename(testing::PathFromUtf8(from), testing::PathFromUtf8(to));
}

TEST(SwitchRelease, ASwitchThatCompletesLeavesTheNewReleaseAndNothingElse) {
  Install install;
  install.StepsToTheNewRelease();
  const SwitchResult result = SwitchRelease(install.state, install.steps);
  EXPECT_EQ(result.outcome, SwitchOutcome::Switched);
  EXPECT_EQ(result.failedPath, "");
  EXPECT_EQ(FilesUnder(install.root), kNewRelease);
  install.ExpectNothingLeft();
}

// A step that fails after others were done, in either half of the switch, has every
// file put back: the removal and the new file already in place undone too.
TEST(SwitchRelease, AStepThatFailsHalfWayRollsTheOthersBack) {
  const struct {
    const char* what;
    const char* obstacle;  // stands where the new release wants new/c.txt
  } cases[] = {
      {"a file where the new release needs a folder", "new"},
      {"a folder where the new release has a file (someone's data)", "new/c.txt/data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Install install;
    install.temp.Write(std::string("inst/") + c.obstacle, "data");
    install.Replace("a.txt", "alpha2");
    install.Remove("old.txt");
    install.Replace("new/c.txt", "charlie");
    const SwitchResult result = SwitchRelease(install.state, install.steps);
    EXPECT_EQ(result.outcome, SwitchOutcome::RolledBack);
    EXPECT_EQ(result.failedPath, install.In("new/c.txt"));
    testing::Files expected = kOldRelease;
    expected[c.obstacle] = "data";
    EXPECT_EQ(FilesUnder(install.root), expected);
    install.ExpectNothingLeft();
  }
}

TEST(RecoverInterruptedSwitch, WithoutAJournalOnlyClearsTheWorkFolders) {
  Install install;
  install.StepsToTheNewRelease();
  std::filesystem::create_directories(testing::PathFromUtf8(install.state.Backup()));
  testing::WriteBytes(install.Backup("b0"), "alpha");
  EXPECT_EQ(RecoverInterruptedSwitch(install.state).outcome, RecoveryOutcome::Nothing);
  EXPECT_EQ(FilesUnder(install.root), kOldRelease);
  install.ExpectNothingLeft();
}

TEST(RecoverInterruptedSwitch, AJournalCutShortTouchesNothing) {
  Install install;
  install.StepsToTheNewRelease();
  const std::string journal = EncodeJournal(install.Written());
  ASSERT_TRUE(WriteFileReplacing(install.state.Journal(), journal.substr(0, journal.size() - 2)));
  Move(install.In("a.txt"), install.Backup("b0"));
  const RecoveryResult recovery = RecoverInterruptedSwitch(install.state);
  EXPECT_EQ(recovery.outcome, RecoveryOutcome::Unreadable);
  EXPECT_EQ(recovery.failedPath, install.state.Journal());
  EXPECT_TRUE(PathExists(install.state.Journal()));
  EXPECT_EQ(testing::ReadBytes(install.Backup("b0")), "alpha");
  EXPECT_TRUE(PathExists(install.Staged("0")));
  EXPECT_FALSE(PathExists(install.In("a.txt")));
}

// Where a switch may stop once its journal is whole, as files move in the order it moves
// them. From each, the new release when every new file is there as it was checked, else
// the old one.
struct StoppedSwitch {
  const char* what;
  std::function<void(const Install&)> moves;
};

const StoppedSwitch kStops[] = {
    {"before any file moved", [](const Install&) {}},
    {"with an old file in the backup folder",
     [](const Install& install) { Move(install.In("a.txt"), install.Backup("b0")); }},
    {"with a new file in its place",
     [](const Install& install) {
       Move(install.In("a.txt"), install.Backup("b0"));
       Move(install.Staged("0"), install.In("a.txt"));
     }},
    {"with every file in place and the journal not yet removed",
     [](const Install& install) {
       Move(install.In("a.txt"), install.Backup("b0"));
       Move(install.Staged("0"), install.In("a.txt"));
       Move(install.Staged("1"), install.In("new/c.txt"));
       Move(install.In("old.txt"), install.Backup("b2"));
     }},
};

void Stop(Install& install, const StoppedSwitch& stop) {
  install.StepsToTheNewRelease();
  std::filesystem::create_directories(testing::PathFromUtf8(install.state.Backup()));
  ASSERT_TRUE(WriteFileReplacing(install.state.Journal(), EncodeJournal(install.Written())));
  stop.moves(install);
}

TEST(RecoverInterruptedSwitch, FinishesASwitchWhoseNewFilesAreIntact) {
  for (const StoppedSwitch& stop : kStops) {
    SCOPED_TRACE(stop.what);
    Install install;
    Stop(install, stop);
    const RecoveryResult recovery = RecoverInterruptedSwitch(install.state);
    EXPECT_EQ(recovery.outcome, RecoveryOutcome::FinishedForward);
    EXPECT_EQ(FilesUnder(install.root), kNewRelease);
    install.ExpectNothingLeft();
  }
}

// A new file that lost its last writes (its length kept, its bytes zero), in staging or
// already in its place.
TEST(RecoverInterruptedSwitch, UndoesASwitchWithADamagedNewFile) {
  for (const StoppedSwitch& stop : kStops) {
    SCOPED_TRACE(stop.what);
    Install install;
    Stop(install, stop);
    const std::string newFile = PathExists(install.Staged("1")) ? install.Staged("1") : install.In("new/c.txt");
    ASSERT_TRUE(WriteFileReplacing(newFile, std::string(7, '\0')));
    const RecoveryResult recovery = RecoverInterruptedSwitch(install.state);
    EXPECT_EQ(recovery.outcome, RecoveryOutcome::RolledBack);
    EXPECT_EQ(FilesUnder(install.root), kOldRelease);
    install.ExpectNothingLeft();
  }
}

// An old file that cannot go back keeps the journal, and every backup it names, for the
// next run, which ends the undo once the way is clear.
TEST(RecoverInterruptedSwitch, AFileThatWillNotMoveBackLeavesTheJournalForTheNextRun) {
  Install install;
  Stop(install, kStops[1]);
  ASSERT_TRUE(WriteFileReplacing(install.Staged("1"), std::string(7, '\0')));
  install.temp.Write("inst/a.txt/data", "data");
  const RecoveryResult stuck = RecoverInterruptedSwitch(install.state);
  EXPECT_EQ(stuck.outcome, RecoveryOutcome::Stuck);
  EXPECT_EQ(stuck.failedPath, install.In("a.txt"));
  EXPECT_TRUE(PathExists(install.state.Journal()));
  EXPECT_EQ(testing::ReadBytes(install.Backup("b0")), "alpha");

  std::filesystem::remove_all(testing::PathFromUtf8(install.In("a.txt")));
  EXPECT_EQ(RecoverInterruptedSwitch(install.state).outcome, RecoveryOutcome::RolledBack);
  EXPECT_EQ(FilesUnder(install.root), kOldRelease);
  install.ExpectNothingLeft();
}

// A switch of a million files writes a journal of a hundred megabytes; its recovery
// reads it back however long it is.
TEST(RecoverInterruptedSwitch, FinishesASwitchWhoseJournalIsOverSixtyFourMebibytes) {
  Install install;
  install.StepsToTheNewRelease();
  std::vector<SwitchStep> steps = install.steps;
  const std::string longName(200, 'n');
  for (int i = 0; i < 400000; ++i) {
    steps.push_back({StepKind::Remove, longName + std::to_string(i), "", "r" + std::to_string(i), "", 0});
  }
  const std::string journal = EncodeJournal({install.state.run, steps});
  ASSERT_GT(journal.size(), size_t{64} << 20);
  std::filesystem::create_directories(testing::PathFromUtf8(install.state.Backup()));
  ASSERT_TRUE(WriteFileReplacing(install.state.Journal(), journal));
  Move(install.In("a.txt"), install.Backup("b0"));
  EXPECT_EQ(RecoverInterruptedSwitch(install.state).outcome, RecoveryOutcome::FinishedForward);
  EXPECT_EQ(FilesUnder(install.root), kNewRelease);
  install.ExpectNothingLeft();
}

}  // namespace
}  // namespace tarvelo
