/*
 * Checks on Windows how an update meets a file that a program keeps open, with the test process
 * itself playing that program. One test runs the update tool against a held file, expects the old
 * release back, then repeats the same command once the handle is closed. The other asks who holds
 * a file and expects this process's id in the answer.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli.h"
#include "common/utf8.h"
#include "tests/cli_run.h"
#include "tests/cli_update_releases.h"
#include "update/file_holders.h"
#include "update/state_folder.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::RunTool;

// Opened as a program that shares nothing holds its file: no one may move or delete it.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path)
      : handle_(CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  // Two copies would own one handle, and the second destructor would close it again.
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile() { Release(); }
  bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (Held()) CloseHandle(handle_);
    // Marks the handle as closed, so the destructor does nothing after an explicit Release.
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

std::string ThisProcess() { return "(process " + std::to_string(GetCurrentProcessId()) + ")"; }

// Wine's Restart Manager lists no process for any file; only Windows can answer here.
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

class UpdateFileInUseTest : public testing::TwoReleases {};

TEST_F(UpdateFileInUseTest, AHeldFileRollsTheSwitchBackAndIsNamed) {
  const std::string held = temp.Path("client/a.txt");
  HeldFile program(held);
  ASSERT_TRUE(program.Held());
  CliRun run = RunTool({"update", client, "--list", newList});
  // A share mode of 0 also refuses other opens for reading, so the handle must go before the
  // folder's files can be read and compared.
  program.Release();

  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_NE(run.err.find("cannot replace " + held), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("every file is back as it was"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(Holds(oldList));
  EXPECT_FALSE(PathExists(StateFolderOf(client).Journal()));

  // Once the program lets go, the same update goes through.
  CliRun again = RunTool({"update", client, "--list", newList});
  EXPECT_EQ(again.status, cli::kExitOk) << again.err;
  EXPECT_TRUE(Holds(newList));
}

TEST_F(UpdateFileInUseTest, TheHolderIsTheProcessThatHasTheFileOpen) {
  if (UnderWine()) GTEST_SKIP() << "Wine's Restart Manager names no holder";
  const std::string held = temp.Path("client/keep.bin");
  // Empty before the open, so the single holder found later must come from the handle opened here.
  EXPECT_TRUE(ProgramsHoldingFile(held).empty());
  HeldFile program(held);
  ASSERT_TRUE(program.Held());
  const std::vector<std::string> holders = ProgramsHoldingFile(held);
  ASSERT_EQ(holders.size(), 1u);
  EXPECT_NE(holders[0].find(ThisProcess()), std::string::npos) << holders[0];
}

}  // namespace
}  // namespace tarvelo
