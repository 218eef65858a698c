// Links inside the install folder, as someone who can write it would plant them for an
// updater with more rights: no write, rename or removal of an update goes through a
// linked folder, a link where the list names a file is replaced as a file (the link, not
// what it points to), and no file an update makes takes a mode from a link's target or
// becomes setuid, setgid or sticky.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "cli/cli.h"
#include "tests/cli_run.h"
#include "tests/cli_update_releases.h"
#include "tests/test_files.h"
#include "tests/tree_snapshot.h"

namespace tarvelo {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::ReadBytes;
using testing::RunTool;
using testing::SnapshotTree;

class UpdateLinksTest : public testing::TwoReleases {
 protected:
  void SetUp() override {
    TwoReleases::SetUp();
    temp.Write("outside/keep.txt", "keep");
    temp.Write("outside/c.txt", "someone's c");
    temp.Write("outside/b.txt", "bravo");
    temp.Write("outside/from.txt", "moving content");
    outside = temp.path() / "outside";
  }

  unsigned ModeOf(const std::string& path) const {
    struct stat info;
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    EXPECT_TRUE(S_ISREG(info.st_mode)) << path << " is not a plain file";
    return info.st_mode & 07777;
  }

  fs::path outside;
};

// Each linked folder stands where a change would pass: the update is refused before
// anything changes, saying which link, and nothing outside is touched.
TEST_F(UpdateLinksTest, AChangeThroughALinkedFolderIsRefusedBeforeAnythingChanges) {
  const std::string withoutB = ListWithoutB();
  struct Case {
    const char* what;
    const char* link;       // in the client
    const char* target;     // in the temp folder
    const char* moveAway;   // a client folder moved out first, to make room for the link
    std::string list;
  };
  const Case cases[] = {
      {"a new file in a linked folder", "new", "outside", nullptr, newList},
      {"a new file in a folder linked into the folder", "new", "client/sub", nullptr, newList},
      {"a file removed from a linked folder", "sub", "outside", "sub", withoutB},
      {"a file moved out of a linked folder", "mv", "outside", "mv", newList},
      {"a file below a linked folder", "moved", "outside", nullptr, newList},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.moveAway) fs::remove_all(temp.path() / "client" / c.moveAway);
    const std::string link = temp.MakeLink("client/" + std::string(c.link), temp.Path(c.target));
    ASSERT_FALSE(link.empty());
    const testing::Tree outsideBefore = SnapshotTree(outside), clientBefore = SnapshotTree(client, ".tarvelo");
    const std::string applied = ReadBytes(temp.Path("client/.tarvelo/applied-list"));
    const CliRun run = RunTool({"update", client, "--list", c.list});
    EXPECT_EQ(run.status, cli::kExitFailure) << run.out << run.err;
    EXPECT_NE(run.err.find(link + " is a link (or a junction or mount point); an update never writes through one"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(SnapshotTree(outside), outsideBefore);
    EXPECT_EQ(SnapshotTree(client, ".tarvelo"), clientBefore);
    EXPECT_EQ(ReadBytes(temp.Path("client/.tarvelo/applied-list")), applied);
    ResetClient();
  }
}

// Where the list names a file, a link standing there is what gets replaced or removed:
// the folder ends with the release's plain file, the link's target as it was.
TEST_F(UpdateLinksTest, ALinkWhereTheListNamesAFileIsReplacedNotFollowed) {
  struct Case {
    const char* what;
    const char* name;    // in the client
    const char* target;  // in the outside folder
  };
  const Case cases[] = {
      {"a changed file", "a.txt", "keep.txt"},
      {"a file the same as the release's", "sub/b.txt", "b.txt"},
      {"a removed file", "old.txt", "keep.txt"},
      {"a file moved away", "mv/from.txt", "from.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(temp.path() / "client" / c.name);
    ASSERT_FALSE(temp.MakeLink("client/" + std::string(c.name), (outside / c.target).string()).empty());
    const testing::Tree outsideBefore = SnapshotTree(outside);
    const CliRun run = RunTool({"update", client, "--list", newList});
    EXPECT_EQ(run.status, cli::kExitOk) << run.err;
    EXPECT_EQ(SnapshotTree(outside), outsideBefore);
    EXPECT_TRUE(Holds(newList));
    for (const auto& entry : fs::recursive_directory_iterator(client)) {
      EXPECT_FALSE(entry.is_symlink()) << entry.path() << " is still a link";
    }
    ResetClient();
  }
}

// Lists carry no modes: a replaced file keeps its old one, a copied one its source's,
// but only a plain file's permission bits ever pass, and never setuid, setgid or sticky.
TEST_F(UpdateLinksTest, NoFileTakesAModeFromALinkOrBecomesSetuid) {
  const std::string setuidFile = temp.Write("outside/setuid", "alpha");
  ASSERT_EQ(chmod(setuidFile.c_str(), 04755), 0);
  const std::string setuidMoving = temp.Write("outside/setuid-moving", "moving content");
  ASSERT_EQ(chmod(setuidMoving.c_str(), 06755), 0);
  struct Case {
    const char* what;
    const char* name;      // in the client, before the update
    unsigned mode;         // its mode, or 0 for a link
    const char* linkTo;    // the outside file it links to
    const char* checked;   // in the client, after the update
    unsigned expected;
  };
  const Case cases[] = {
      {"a replaced setuid file", "a.txt", 04755, nullptr, "a.txt", 0755},
      {"a replaced setgid, sticky file", "a.txt", 03750, nullptr, "a.txt", 0750},
      {"a replaced link to a setuid file", "a.txt", 0, "setuid", "a.txt", 0644},
      {"a moved program", "mv/from.txt", 0755, nullptr, "moved/to.txt", 0755},
      {"a moved setuid program", "mv/from.txt", 06755, nullptr, "moved/to.txt", 0755},
      {"a moved link to a setuid file", "mv/from.txt", 0, "setuid-moving", "moved/to.txt", 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = temp.Path("client/" + std::string(c.name));
    if (c.linkTo) {
      fs::remove(path);
      ASSERT_FALSE(temp.MakeLink("client/" + std::string(c.name), (outside / c.linkTo).string()).empty());
    } else {
      ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    }
    const testing::Tree outsideBefore = SnapshotTree(outside);
    const CliRun run = RunTool({"update", client, "--list", newList});
    EXPECT_EQ(run.status, cli::kExitOk) << run.err;
    EXPECT_TRUE(Holds(newList));
    EXPECT_EQ(ModeOf(temp.Path("client/" + std::string(c.checked))), c.expected);
    EXPECT_EQ(SnapshotTree(outside), outsideBefore);
    ResetClient();
  }
}

// A program copied from the release's folder keeps its mode there, less the special bits.
TEST_F(UpdateLinksTest, AProgramFetchedFromTheReleaseKeepsItsPermissionBitsOnly) {
  for (unsigned mode : {0755u, 04755u, 02711u}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(chmod(temp.Path("v2/new/c.txt").c_str(), mode), 0);
    const CliRun run = RunTool({"update", client, "--list", newList});
    EXPECT_EQ(run.status, cli::kExitOk) << run.err;
    EXPECT_EQ(ModeOf(temp.Path("client/new/c.txt")), mode & 0777);
    ResetClient();
  }
}

}  // namespace
}  // namespace tarvelo
