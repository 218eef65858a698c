// Reparse points inside a Windows install folder, as someone who can write it would
// plant them for an updater with more rights: a junction or a directory symlink where a
// change would pass refuses the update before anything changes. And work folders an
// earlier run left, read-only files in them, are never taken for a run's own backups.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "common/utf8.h"
#include "tests/cli_run.h"
#include "tests/cli_update_releases.h"
#include "tests/exclusive_hold_win.h"
#include "tests/test_files.h"
#include "tests/tree_snapshot.h"
#include "update/state_folder.h"

namespace tarvelo {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::ReadBytes;
using testing::RunTool;
using testing::SnapshotTree;

std::wstring WindowsPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return Utf8ToWide(path);
}

bool IsReparsePoint(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WindowsPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The mount point's reparse data as the system reads it (ntifs.h, which mingw's
// windows.h leaves out).
struct MountPointData {
  DWORD tag;
  WORD length;
  WORD reserved;
  WORD substituteOffset, substituteLength, printOffset, printLength;
  WCHAR names[1];
};

// A junction at `link` to the folder `target`, made as mklink /J makes one. The system's
// code when it cannot be made.
DWORD MakeJunction(const std::string& link, const std::string& target) {
  if (!CreateDirectoryW(WindowsPath(link).c_str(), nullptr)) return GetLastError();
  HANDLE folder = CreateFileW(WindowsPath(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return GetLastError();
  const std::wstring substitute = L"\\??\\" + WindowsPath(target), print = WindowsPath(target);
  const size_t namesBytes = (substitute.size() + 1 + print.size() + 1) * sizeof(WCHAR);
  std::vector<BYTE> buffer(offsetof(MountPointData, names) + namesBytes);
  auto* data = reinterpret_cast<MountPointData*>(buffer.data());
  data->tag = IO_REPARSE_TAG_MOUNT_POINT;
  data->length = static_cast<WORD>(buffer.size() - 8);
  data->substituteOffset = 0;
  data->substituteLength = static_cast<WORD>(substitute.size() * sizeof(WCHAR));
  data->printOffset = static_cast<WORD>((substitute.size() + 1) * sizeof(WCHAR));
  data->printLength = static_cast<WORD>(print.size() * sizeof(WCHAR));
  std::copy(substitute.begin(), substitute.end(), data->names);
  std::copy(print.begin(), print.end(), data->names + substitute.size() + 1);
  DWORD returned = 0;
  const BOOL made = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                                    nullptr, 0, &returned, nullptr);
  const DWORD error = made ? 0 : GetLastError();
  CloseHandle(folder);
  if (error != 0) RemoveDirectoryW(WindowsPath(link).c_str());
  return error;
}

DWORD MakeFolderSymlink(const std::string& link, const std::string& target) {
  const DWORD flags = SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  return CreateSymbolicLinkW(WindowsPath(link).c_str(), WindowsPath(target).c_str(), flags) ? 0 : GetLastError();
}

// Removes the reparse point itself, never what it leads to.
void RemoveReparsePoint(const std::string& link) { RemoveDirectoryW(WindowsPath(link).c_str()); }

enum class Kind { Junction, Symlink };

class UpdateLinksWinTest : public testing::TwoReleases {
 protected:
  void SetUp() override {
    TwoReleases::SetUp();
    temp.Write("outside/keep.txt", "keep");
    temp.Write("outside/b.txt", "bravo");
    outside = temp.path() / "outside";
  }

  // Makes the reparse point, or says why the system would not.
  bool Make(Kind kind, const std::string& link, const std::string& target, std::string& why) {
    const DWORD error = kind == Kind::Junction ? MakeJunction(link, target) : MakeFolderSymlink(link, target);
    if (error == 0 && IsReparsePoint(link)) return true;
    // Wine 8 answers ERROR_NOT_SUPPORTED for a junction, and makes no symlink while it
    // says it did.
    why = std::string(kind == Kind::Junction ? "a junction" : "a directory symlink") +
          (error == 0 ? " is reported made but is no reparse point"
                      : " cannot be made (system code " + std::to_string(error) + ")") +
          " on this system, so the checks against one cannot be tried";
    return false;
  }

  fs::path outside;
};

TEST_F(UpdateLinksWinTest, AChangeThroughAReparsePointIsRefusedBeforeAnythingChanges) {
  const std::string withoutB = ListWithoutB();
  struct Case {
    const char* what;
    const char* link;      // in the client
    const char* moveAway;  // a client folder moved out first, to make room for it
    std::string list;
  };
  const Case cases[] = {
      {"a new file in a linked folder", "new", nullptr, newList},
      {"a file removed from a linked folder", "sub", "sub", withoutB},
      {"a file moved out of a linked folder", "mv", "mv", newList},
  };
  std::string skipped;
  for (Kind kind : {Kind::Junction, Kind::Symlink}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind == Kind::Junction ? "junction: " : "symlink: ") + c.what);
      if (c.moveAway) fs::remove_all(temp.path() / "client" / c.moveAway);
      const std::string link = temp.Path("client/" + std::string(c.link));
      std::string why;
      if (!Make(kind, link, temp.Path("outside"), why)) {
        skipped += why + "; ";
        ResetClient();
        break;
      }
      const testing::Tree outsideBefore = SnapshotTree(outside);
      const std::string applied = ReadBytes(temp.Path("client/.tarvelo/applied-list"));
      const CliRun run = RunTool({"update", client, "--list", c.list});
      EXPECT_EQ(run.status, cli::kExitFailure) << run.out << run.err;
      EXPECT_NE(run.err.find("is a link (or a junction or mount point); an update never writes through one"),
                std::string::npos)
          << run.err;
      EXPECT_EQ(SnapshotTree(outside), outsideBefore);
      EXPECT_EQ(ReadBytes(temp.Path("client/.tarvelo/applied-list")), applied);
      EXPECT_TRUE(IsReparsePoint(link));
      RemoveReparsePoint(link);
      ResetClient();
    }
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST_F(UpdateLinksWinTest, AReparsePointInTheStateFolderIsRefused) {
  std::string skipped;
  for (Kind kind : {Kind::Junction, Kind::Symlink}) {
    for (const char* name : {"backup", "backup-0123abcd", "staging-0123abcd", "partial"}) {
      SCOPED_TRACE(std::string(kind == Kind::Junction ? "junction: " : "symlink: ") + name);
      const std::string link = temp.Path("client/.tarvelo/" + std::string(name));
      std::string why;
      if (!Make(kind, link, temp.Path("outside"), why)) {
        skipped += why + "; ";
        break;
      }
      const testing::Tree outsideBefore = SnapshotTree(outside);
      for (const std::string& list : {oldList, newList}) {
        const CliRun run = RunTool({"update", client, "--list", list});
        EXPECT_EQ(run.status, cli::kExitFailure) << run.out << run.err;
        EXPECT_NE(run.err.find("is a link or not what the updater made"), std::string::npos) << run.err;
        EXPECT_EQ(SnapshotTree(outside), outsideBefore);
        EXPECT_TRUE(Holds(oldList));
      }
      RemoveReparsePoint(link);
    }
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

void MakeReadOnly(const std::string& path) { SetFileAttributesW(WindowsPath(path).c_str(), FILE_ATTRIBUTE_READONLY); }

// A read-only file is replaced, and the run's clean-up takes its backup along; leftovers
// of earlier runs, read-only ones among them, are never restored over the folder's files
// when a later switch has to undo itself.
TEST_F(UpdateLinksWinTest, AReadOnlyFileLeavesNoBackupAndLeftoversAreNeverRestored) {
  MakeReadOnly(temp.Path("client/a.txt"));
  MakeReadOnly(temp.Path("client/old.txt"));
  const CliRun updated = RunTool({"update", client, "--list", newList});
  EXPECT_EQ(updated.status, cli::kExitOk) << updated.err;
  EXPECT_TRUE(Holds(newList));
  for (const auto& entry : fs::directory_iterator(temp.path() / "client/.tarvelo")) {
    const std::string name = testing::PathToUtf8(entry.path().filename());
    EXPECT_FALSE(name.starts_with("backup") || name.starts_with("staging") || name.starts_with("leftover"))
        << name << " left behind: " << updated.err;
  }

  for (const char* folder : {"backup", "backup-0123abcd", "staging", "staging-0123abcd"}) {
    for (const char* name : {"b0", "b1", "b2", "0", "1"}) {
      const std::string path = temp.Write("client/.tarvelo/" + std::string(folder) + "/" + name, "stale");
      MakeReadOnly(path);
    }
  }
  // A release the switch cannot finish: a program holds one of the files it replaces.
  temp.Write("v2/a.txt", "alpha3");
  temp.Write("v2/sub/b.txt", "bravo3");
  const std::string thirdList = temp.Path("v2/list.json");
  ASSERT_EQ(RunTool({"scan", temp.Path("v2"), "--root", temp.Path("v2"), "-o", thirdList}).status, cli::kExitOk);
  testing::ExclusiveHold program(temp.Path("client/sub/b.txt"));
  ASSERT_TRUE(program.held());
  const CliRun failed = RunTool({"update", client, "--list", thirdList});
  program.Release();
  EXPECT_EQ(failed.status, cli::kExitFailure) << failed.err;
  EXPECT_EQ(ReadBytes(temp.Path("client/a.txt")), "alpha2");
  EXPECT_EQ(ReadBytes(temp.Path("client/sub/b.txt")), "bravo");
  ResetNewRelease();
  EXPECT_TRUE(Holds(newList));
  const CliRun again = RunTool({"update", client, "--list", newList});
  EXPECT_EQ(again.status, cli::kExitOk) << again.err;
  EXPECT_TRUE(Holds(newList));
}

}  // namespace
}  // namespace tarvelo
