/*
 * Tries the calls that create, append to, rename, remove and flush files on a real folder tree,
 * and checks that no change gets out of the folder named to ContainChangesIn through a link, a
 * second name or a path. Each test builds a Folders first, since that lays out the tree and names
 * the folder the later calls are held to. The calls answer 0 or an error code, and the tree is
 * then read back, because an error code alone would not show that nothing had changed.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "tests/test_files.h"
#include "update/durable_files.h"

namespace tarvelo {
namespace {

using testing::TempFolder;

// An install folder with a folder of its own and a link to one outside it, which holds
// a file that must never change.
struct Folders {
  Folders() {
    temp.Write("inst/sub/own.txt", "own");
    temp.Write("outside/victim.txt", "victim");
    temp.MakeLink("inst/out", temp.Path("outside"));
    // The calls under test are not handed the root, so it must be named here, anew for each
    // temporary folder.
    ContainChangesIn(root);
  }
  std::string In(const std::string& name) const { return root + "/" + name; }
  // The count catches what the bytes can't: a file or folder made beside victim.txt gives 2
  // entries.
  void ExpectOutsideUntouched() const {
    EXPECT_EQ(testing::ReadBytes(temp.Path("outside/victim.txt")), "victim");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp.path() / "outside")) ++entries;
    EXPECT_EQ(entries, 1u);
  }
  // Must stay above root, whose initializer calls temp.Path: members are initialized in the order
  // they are declared.
  TempFolder temp;
  std::string root = temp.Path("inst");
};

// Returns the first error, so a refusal counts the same whether it comes from Create, Write or
// Finish.
int CreateWith(const std::string& path, const std::string& bytes) {
  NewFile file;
  if (int error = file.Create(path)) return error;
  if (int error = file.Write(bytes.data(), bytes.size())) return error;
  return file.Finish();
}

TEST(DurableFiles, NoChangePassesThroughALinkedFolder) {
  // inst/out is a link in every path here. In the flush case it is the last part of the path, and
  // is still refused, because a flush has to open the folder it names.
  const struct {
    const char* what;
    std::function<int(const Folders&)> change;
  } cases[] = {
      {"a rename into it", [](const Folders& f) { return RenameReplacing(f.In("sub/own.txt"), f.In("out/x.txt")); }},
      {"a rename out of it",
       [](const Folders& f) { return RenameReplacing(f.In("out/victim.txt"), f.In("sub/taken.txt")); }},
      {"a rename over a file in it",
       [](const Folders& f) { return RenameReplacing(f.In("sub/own.txt"), f.In("out/victim.txt")); }},
      {"a removal", [](const Folders& f) { return UnlinkFile(f.In("out/victim.txt")); }},
      {"a new folder", [](const Folders& f) { return MakeFolder(f.In("out/new")); }},
      {"a new file", [](const Folders& f) { return CreateWith(f.In("out/new.txt"), "new"); }},
      {"a new file over one in it", [](const Folders& f) { return CreateWith(f.In("out/victim.txt"), "x"); }},
      {"a flush", [](const Folders& f) { return FlushFolder(f.In("out")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so a change let through by one can't spoil the next.
    Folders folders;
    EXPECT_EQ(c.change(folders), kLinkOnTheWay);
    folders.ExpectOutsideUntouched();
    // own.txt is the source of two of the renames; a refused one must leave it at its old name.
    EXPECT_EQ(testing::ReadBytes(folders.In("sub/own.txt")), "own");
  }
}

// The opposite of a link on the way: here the link is the last name in the path, so creating or
// removing acts on the link's own entry and victim.txt keeps its bytes.
TEST(DurableFiles, ALinkAtTheNameItselfIsReplacedNotFollowed) {
  Folders folders;
  folders.temp.MakeLink("inst/sub/app.exe", folders.temp.Path("outside/victim.txt"));
  EXPECT_EQ(CreateWith(folders.In("sub/app.exe"), "new"), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(testing::PathFromUtf8(folders.In("sub/app.exe"))));
  EXPECT_EQ(testing::ReadBytes(folders.In("sub/app.exe")), "new");
  EXPECT_EQ(UnlinkFile(folders.In("out")), 0);  // the link goes, not what it names
  folders.ExpectOutsideUntouched();
}

// A resumed download appends only to a plain file of its own.
TEST(DurableFiles, AppendsOnlyToAFileWithOneName) {
  Folders folders;
  folders.temp.MakeLink("inst/sub/linked.part", folders.temp.Path("outside/victim.txt"));
  // A hard link is no symbolic link, so only its count of names, here 2, tells that appending to
  // hard.part would also change victim.txt.
  ASSERT_EQ(::link(folders.temp.Path("outside/victim.txt").c_str(), folders.In("sub/hard.part").c_str()), 0);
  folders.temp.Write("inst/sub/plain.part", "abc");
  const struct {
    const char* name;
    int error;
  } cases[] = {{"sub/linked.part", ELOOP}, {"sub/hard.part", EMLINK}, {"sub/plain.part", 0}};
  for (const auto& c : cases) {
    NewFile file;
    EXPECT_EQ(file.Append(folders.In(c.name)), c.error) << c.name;
    if (c.error == 0) {
      EXPECT_EQ(file.Write("d", 1), 0);
      EXPECT_EQ(file.Finish(), 0);
    }
  }
  EXPECT_EQ(testing::ReadBytes(folders.In("sub/plain.part")), "abcd");
  folders.ExpectOutsideUntouched();
}

TEST(DurableFiles, RefusesAPathOutsideTheFolderOrUpOutOfIt) {
  Folders folders;
  // Two refusals: a path that doesn't start with the root gives EXDEV, while one that does but has
  // \"..\" in it gives EINVAL. The second would climb from inst/sub to the folder above inst.
  EXPECT_EQ(UnlinkFile(folders.temp.Path("outside/victim.txt")), EXDEV);
  EXPECT_EQ(UnlinkFile(folders.In("sub/../../outside/victim.txt")), EINVAL);
  folders.ExpectOutsideUntouched();
  // The folder named with a trailing '/' is the same folder.
  ContainChangesIn(folders.root + "/");
  // Once the root has been named with its slash, paths with one slash or two after it must still
  // count as inside.
  EXPECT_EQ(RenameReplacing(folders.In("sub/own.txt"), folders.root + "//sub/moved.txt"), 0);
  EXPECT_EQ(testing::ReadBytes(folders.In("sub/moved.txt")), "own");
}

TEST(DurableFiles, CopiesNoSetuidAndNothingFromALink) {
  Folders folders;
  const std::string setuid = folders.temp.Write("inst/sub/setuid", "s");
  std::filesystem::permissions(testing::PathFromUtf8(setuid), static_cast<std::filesystem::perms>(04755));
  const std::string to = folders.temp.Write("inst/sub/to", "t");
  CopyPermissions(setuid, to);
  // permissions() includes the set-user-ID bit, so 04755 copied whole would fail here.
  EXPECT_EQ(static_cast<int>(std::filesystem::status(testing::PathFromUtf8(to)).permissions()), 0755);
  folders.temp.MakeLink("inst/sub/link", setuid);
  const std::string other = folders.temp.Write("inst/sub/other", "o");
  std::filesystem::permissions(testing::PathFromUtf8(other), static_cast<std::filesystem::perms>(0600));
  // Had the link been followed, other would have gone from 0600 to 0755.
  CopyPermissions(folders.In("sub/link"), other);
  EXPECT_EQ(static_cast<int>(std::filesystem::status(testing::PathFromUtf8(other)).permissions()), 0600);
}

}  // namespace
}  // namespace tarvelo
