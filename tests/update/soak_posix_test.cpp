// Many updates between two releases of a couple of hundred files, each stopped at a random
// moment (the test build's TARVELO_FAULT_AFTER, or SIGKILL) with a random fault on the
// way (a change failing with ENOSPC, EBUSY, EACCES or EROFS, a source file gone); after
// the next run each must be exactly one release, with no journal left and nothing
// beside the folder or in its user's files changed. scripts/soak-update.sh does the
// same at length.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "cli/cli.h"
#include "common/file_system.h"
#include "tests/cli_run.h"
#include "tests/test_files.h"
#include "update/file_changes.h"
#include "update/state_folder.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::RunTool;
namespace fs = std::filesystem;

constexpr int kFiles = 200;

// Release k's name and bytes for file i, none when k has no such file. Of every 20 files
// 2 change, 1 moves to another folder, 1 is in the first release only, 1 in the second.
std::optional<std::pair<std::string, std::string>> ReleaseFile(int k, int i) {
  const std::string n = std::to_string(i), folder = "d" + std::to_string(i % 29) + "/e" + std::to_string(i % 3);
  const std::string home = folder + "/f" + n + ".txt";
  switch (i % 20) {
    case 0:
    case 1: return std::pair{home, "v" + std::to_string(k) + " " + n};
    case 2: return std::pair{k == 1 ? home : "moved" + std::to_string(i % 29) + "/f" + n + ".txt", "moving " + n};
    case 3: return k == 1 ? std::optional{std::pair{home, "old " + n}} : std::nullopt;
    case 4: return k == 2 ? std::optional{std::pair{"new" + std::to_string(i % 29) + "/g" + n, "added " + n}} : std::nullopt;
    default: return std::pair{home, "same " + n};
  }
}

// What a tree holds: each entry's name, its permission bits, and a file's bytes.
using Tree = std::map<std::string, std::string>;

Tree TreeOf(const fs::path& root) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    const std::string mode = std::to_string(static_cast<int>(entry.symlink_status().permissions()));
    tree[name] = mode + (entry.is_regular_file() ? " " + testing::ReadBytes(entry.path().string()) : " folder");
  }
  return tree;
}

enum class Fault { None, FailingChange, VanishedSource };

class UpdateSoakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp.MakeFolder("lists");
    for (int k : {1, 2}) {
      const std::string release = "rel/v" + std::to_string(k);
      for (int i = 0; i < kFiles; ++i) {
        if (auto file = ReleaseFile(k, i)) temp.Write(release + "/" + file->first, file->second);
      }
      temp.Write(release + "/empty.txt", "");
      // A file that becomes a folder, and a folder that becomes a file.
      if (k == 1) {
        temp.Write(release + "/plugins", "plugins v1");
        temp.Write(release + "/extras/a.txt", "extras a");
        temp.Write(release + "/extras/deep/b.txt", "extras b");
      } else {
        temp.Write(release + "/plugins/x.dll", "plugin x");
        temp.Write(release + "/extras", "extras v2");
      }
      lists[k] = temp.Path("lists/v" + std::to_string(k) + ".json");
      ASSERT_EQ(RunTool({"scan", temp.Path(release), "--root", temp.Path(release), "-o", lists[k]}).status, 0);
    }
    app = temp.Path("app");
    fs::copy(temp.path() / "rel/v1", app, fs::copy_options::recursive);
    fs::copy(temp.path() / "rel/v1", temp.path() / "app_sibling", fs::copy_options::recursive);
    temp.Write("app_sibling/.tarvelo/journal", "not the updater's");
    temp.Write("app/userdata/settings.ini", "the user's own");
    temp.MakeFolder("aside");
    ASSERT_EQ(Update(1).status, cli::kExitOk);
    untouched = Untouched();
  }

  CliRun Update(int k) const {
    return RunTool({"update", app, "--list", lists[k], "--from", Release(k), "--quiet"});
  }
  // A run whose list cannot be read: it recovers what an earlier run left, and only that.
  CliRun RecoverOnly() const { return RunTool({"update", app, "--list", temp.Path("no such list.json"), "--quiet"}); }
  std::string Release(int k) const { return temp.Path("rel/v" + std::to_string(k)); }

  bool Holds(int k) const {
    return RunTool({"verify", lists[k], "--root", app, "--extra", "--quiet", "--exclude-dir", "userdata"}).status ==
           cli::kExitOk;
  }

  // The tree beside the folder, the user's files in it and the names beside it.
  Tree Untouched() const {
    Tree tree = TreeOf(temp.path() / "app_sibling");
    for (auto& [name, what] : TreeOf(temp.path() / "app/userdata")) tree["userdata/" + name] = what;
    for (const auto& entry : fs::directory_iterator(temp.path())) tree["../" + entry.path().filename().string()];
    return tree;
  }

  // The update to release k in a child process, the environment's faults set for it
  // alone; with a delay, killed by SIGKILL after it. The child's exit status, or -SIGKILL.
  int FaultedUpdate(int k, const std::map<std::string, std::string>& faults, std::optional<long> killAfterUs) {
    for (const auto& [name, value] : faults) setenv(name.c_str(), value.c_str(), 1);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      alarm(60);
      _exit(Update(k).status);
    }
    for (const auto& [name, value] : faults) unsetenv(name.c_str());
    if (child < 0) return -1;
    if (killAfterUs) {
      std::this_thread::sleep_for(std::chrono::microseconds(*killAfterUs));
      kill(child, SIGKILL);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

  // How many counted changes the update to release k makes from the other one: the seam
  // stops a run right after change n exactly when it makes at least n. Ends where it began.
  long ChangesOfAnUpdateTo(int k) {
    auto makesAtLeast = [&](long n) {
      const int status = FaultedUpdate(k, {{"TARVELO_FAULT_AFTER", std::to_string(n)}}, std::nullopt);
      EXPECT_EQ(RecoverOnly().status, cli::kExitUsage);
      if (Holds(k)) {
        EXPECT_EQ(Update(3 - k).status, cli::kExitOk);
      }
      return status == kFaultExitStatus;
    };
    // No run makes more than a few changes a file.
    long low = 1, high = 8 * kFiles;
    EXPECT_FALSE(makesAtLeast(high));
    while (high - low > 1) {
      const long middle = (low + high) / 2;
      if (makesAtLeast(middle)) {
        low = middle;
      } else {
        high = middle;
      }
    }
    return low;
  }

  testing::TempFolder temp;
  std::string lists[3];
  std::string app;
  Tree untouched;
};

TEST_F(UpdateSoakTest, EveryRoundEndsAsExactlyOneReleaseWithNothingElseChanged) {
  const long changes = ChangesOfAnUpdateTo(2);
  // Staging, the journal, a move away and a move in per changed file, the removals, the
  // clean-up: hundreds of changes for a run over 200 files.
  ASSERT_GT(changes, kFiles / 4);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Update(2).status, cli::kExitOk);
  const long wholeUs =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(Update(1).status, cli::kExitOk);

  std::mt19937 random(20270311);
  auto below = [&](long n) { return std::uniform_int_distribution<long>(0, n - 1)(random); };
  const int codes[] = {ENOSPC, EBUSY, EACCES, EROFS};
  int held = 1, endedOld = 0, endedNew = 0;
  for (int round = 0; round < 40; ++round) {
    const int to = 3 - held;
    const auto fault = static_cast<Fault>(below(3));
    std::map<std::string, std::string> faults;
    std::string what = "round " + std::to_string(round) + ", v" + std::to_string(held) + " to v" + std::to_string(to);
    std::string gone;
    if (fault == Fault::FailingChange) {
      faults["TARVELO_FAULT_FAIL"] = std::to_string(below(changes) + 1) + ":" + std::to_string(codes[below(4)]);
      what += ", failing " + faults["TARVELO_FAULT_FAIL"];
    } else if (fault == Fault::VanishedSource) {
      // One of the files the run must fetch.
      gone = Release(to) + "/" + ReleaseFile(to, static_cast<int>(below(kFiles / 20) * 20))->first;
      fs::rename(gone, temp.path() / "aside/file");
      what += ", " + gone + " gone";
    }
    std::optional<long> killAfter;
    if (below(4) == 0) {
      killAfter = below(wholeUs + 1);
      what += ", SIGKILL after " + std::to_string(*killAfter) + " us";
    } else {
      faults["TARVELO_FAULT_AFTER"] = std::to_string(below(changes + changes / 10) + 1);
      what += ", stopped after change " + faults["TARVELO_FAULT_AFTER"];
    }
    SCOPED_TRACE(what);
    const int status = FaultedUpdate(to, faults, killAfter);
    EXPECT_TRUE(status == cli::kExitOk || status == cli::kExitFailure || status == kFaultExitStatus ||
                status == -SIGKILL)
        << status;
    if (!gone.empty()) fs::rename(temp.path() / "aside/file", gone);

    // Every other round recovers alone (the list is read after recovery), the others
    // recover and finish.
    const bool finish = round % 2 == 1;
    if (finish) {
      CliRun finishing = Update(to);
      EXPECT_EQ(finishing.status, cli::kExitOk) << finishing.err;
    } else {
      CliRun recovering = RecoverOnly();
      EXPECT_EQ(recovering.status, cli::kExitUsage) << recovering.err;
    }
    const bool old = Holds(held), updated = Holds(to);
    ASSERT_NE(old, updated) << "the folder holds " << (old ? "both releases" : "neither release");
    if (finish) {
      EXPECT_TRUE(updated);
    }
    EXPECT_FALSE(PathExists(StateFolderOf(app).Journal()));
    ASSERT_EQ(Untouched(), untouched);
    ++(updated ? endedNew : endedOld);
    if (updated) held = to;
  }
  // The rounds landed on both sides of the switch.
  EXPECT_GT(endedOld, 0);
  EXPECT_GT(endedNew, 0);
}

}  // namespace
}  // namespace tarvelo
