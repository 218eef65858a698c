// A release where a file becomes a folder of the same name, or a folder a file: applied
// through the journal like any other change, so an update stopped after any of its
// changes, or failing at any of them as a full disk would, ends as exactly one release.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "cli/cli.h"
#include "common/file_system.h"
#include "tests/cli_run.h"
#include "tests/test_files.h"
#include "update/file_changes.h"
#include "update/state_folder.h"

namespace tarvelo {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::RunTool;
using Files = std::map<std::string, std::string>;

struct Transition {
  const char* what;
  Files from, to;
};

const Transition kTransitions[] = {
    {"a file becomes a folder", {{"plugins", "one file"}, {"a.txt", "a"}}, {{"plugins/x.dll", "x"}, {"a.txt", "a2"}}},
    {"a folder becomes a file", {{"plugins/x.dll", "x"}, {"plugins/y.dll", "y"}, {"a.txt", "a"}},
     {{"plugins", "one file"}, {"a.txt", "a"}}},
    {"a file becomes folders deep", {{"plugins", "one file"}}, {{"plugins/a/b/x.dll", "x"}, {"plugins/y.dll", "y"}}},
    {"folders deep become a file", {{"plugins/a/b/x.dll", "x"}, {"plugins/y.dll", "y"}}, {{"plugins", "one file"}}},
    {"a file and a folder change places", {{"a", "file a"}, {"b/x", "x"}}, {{"a/x", "x"}, {"b", "file b"}}},
};

class FileFolderSwitchTest : public ::testing::Test {
 protected:
  void Use(const Transition& transition) {
    fs::remove_all(temp.path());
    fs::create_directories(temp.path());
    oldList = Release("v1", transition.from);
    newList = Release("v2", transition.to);
    client = temp.Path("client");
    ResetClient();
  }

  std::string Release(const std::string& name, const Files& files) {
    for (const auto& [path, bytes] : files) temp.Write(name + "/" + path, bytes);
    // Its own folder is the base its files are fetched from.
    const std::string list = temp.Path(name + "/list.json");
    EXPECT_EQ(RunTool({"scan", temp.Path(name), "--root", temp.Path(name), "-o", list}).status, cli::kExitOk);
    return list;
  }

  // The client as it was after it applied the old release.
  void ResetClient() {
    fs::remove_all(temp.path() / "client");
    fs::copy(temp.path() / "v1", temp.path() / "client", fs::copy_options::recursive);
    fs::remove(temp.path() / "client/list.json");
    const CliRun first = RunTool({"update", client, "--list", oldList});
    ASSERT_EQ(first.status, cli::kExitOk) << first.err;
    ASSERT_TRUE(Holds(oldList));
  }

  bool Holds(const std::string& list) const {
    return RunTool({"verify", list, "--root", client, "--extra", "--quiet"}).status == cli::kExitOk;
  }

  CliRun UpdateWith(const char* variable, const std::string& value) {
    setenv(variable, value.c_str(), 1);
    CliRun run = testing::RunToolInChild({"update", client, "--list", newList, "--quiet"});
    unsetenv(variable);
    return run;
  }

  void FinishUpdate() {
    const CliRun finishing = RunTool({"update", client, "--list", newList});
    EXPECT_EQ(finishing.status, cli::kExitOk) << finishing.err;
    EXPECT_TRUE(Holds(newList));
    EXPECT_FALSE(PathExists(StateFolderOf(client).Journal()));
  }

  testing::TempFolder temp;
  std::string oldList, newList, client;
};

TEST_F(FileFolderSwitchTest, IsApplied) {
  for (const Transition& transition : kTransitions) {
    SCOPED_TRACE(transition.what);
    Use(transition);
    const CliRun run = RunTool({"update", client, "--list", newList});
    EXPECT_EQ(run.status, cli::kExitOk) << run.err;
    EXPECT_TRUE(run.out.starts_with("updated ")) << run.out;
    EXPECT_TRUE(Holds(newList));
    // And back again.
    std::swap(oldList, newList);
    FinishUpdate();
  }
}

TEST_F(FileFolderSwitchTest, StoppedAfterAnyChangeEndsAsOneRelease) {
  for (const Transition& transition : kTransitions) {
    Use(transition);
    long change = 1;
    for (;; ++change) {
      SCOPED_TRACE(std::string(transition.what) + ", stopped after change " + std::to_string(change));
      const CliRun stopped = UpdateWith("TARVELO_FAULT_AFTER", std::to_string(change));
      if (stopped.status == cli::kExitOk) break;  // the run makes fewer changes than that
      ASSERT_EQ(stopped.status, kFaultExitStatus) << stopped.err;
      // A run that only recovers: its list cannot be read.
      const CliRun recovering = RunTool({"update", client, "--list", temp.Path("no such list.json")});
      EXPECT_EQ(recovering.status, cli::kExitUsage) << recovering.err;
      EXPECT_FALSE(PathExists(StateFolderOf(client).Journal()));
      EXPECT_TRUE(Holds(oldList) || Holds(newList)) << "a mix of the releases after recovery";
      FinishUpdate();
      ResetClient();
    }
    EXPECT_GT(change, 8) << transition.what;
  }
}

TEST_F(FileFolderSwitchTest, AFullDiskAtAnyChangeLeavesTheOldRelease) {
  for (const Transition& transition : kTransitions) {
    Use(transition);
    int failed = 0;
    // Until the fault falls past the run's last change (a removal of a work folder's file
    // is tried twice, so a fault there is lost).
    for (long change = 1, untouched = 0; untouched < 10; ++change) {
      SCOPED_TRACE(std::string(transition.what) + ", change " + std::to_string(change) + " failed");
      ASSERT_LT(change, 200);
      const CliRun run = UpdateWith("TARVELO_FAULT_FAIL", std::to_string(change) + ":28");
      if (run.status == cli::kExitOk) {
        EXPECT_TRUE(Holds(newList));
        ++untouched;
        ResetClient();
        continue;
      }
      untouched = 0;
      ++failed;
      EXPECT_EQ(run.status, cli::kExitFailure) << run.err;
      EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
      if (!Holds(oldList)) {
        // Only when every file was in place and the journal would not go.
        EXPECT_NE(run.err.find("run update again to finish it"), std::string::npos) << run.err;
        EXPECT_TRUE(Holds(newList));
      }
      FinishUpdate();
      ResetClient();
    }
    EXPECT_GT(failed, 5) << transition.what;
  }
}

}  // namespace
}  // namespace tarvelo
