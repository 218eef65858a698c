#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#endif

#include "common/file_system.h"
#include "common/text.h"
#include "scan/source_walk.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::TempFolder;

// Paths in the cases below are written with '/', and turned into this system's form.
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '/', kPathSeparator);
  return path;
}

std::vector<std::string> Names(const std::vector<SourceFile>& files) {
  std::vector<std::string> names;
  for (const SourceFile& file : files) names.push_back(file.relativeName);
  return names;
}

TEST(RelativeName, CutsTheRootAndKeepsEverythingElseWhole) {
  const struct {
    const char* root;
    const char* path;
    const char* name;
  } cases[] = {
      {"D:/pub/", "D:/pub/setup.exe", "setup.exe"},
      {"D:/pub/", "D:/pub/bin/x.dll", "bin\\x.dll"},
      // A root typed without its separator is still a folder: no leading '\'.
      {"D:/pub", "D:/pub/setup.exe", "setup.exe"},
      {"d:/PUB/", "D:/pub/Bin/x.dll", "Bin\\x.dll"},
      // A path outside the root keeps all of its bytes.
      {"D:/pub/", "C:/temp/a.txt", "C:\\temp\\a.txt"},
      {"D:/pu", "D:/pub/a.txt", "D:\\pub\\a.txt"},
      {"D:/pub/a/very/long/root/", "D:/pub/a", "D:\\pub\\a"},
      {"", "D:/pub/bin/x.dll", "D:\\pub\\bin\\x.dll"},
      // A byte count would have cut "中" in half here.
      {"C:/ab/", "C:/中文/x.txt", "C:\\中文\\x.txt"},
      {"D:/发布/", "D:/发布/说明/读我.txt", "说明\\读我.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RelativeName(Native(c.path), Native(c.root)), c.name) << c.root << " | " << c.path;
  }
}

class SourceWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp.Write("pub/b.txt", "b");
    temp.Write("pub/a.txt", "a");
    temp.Write("pub/sub/c.txt", "c");
    temp.Write("pub/sub/deep/d.txt", "d");
    temp.Write("pub/zz/e.txt", "e");
    // Files named after the folders beside them: plain name order would take them late.
    temp.Write("pub/zz.txt", "z");
    temp.Write("pub/sub/zz.txt", "z");
    temp.MakeFolder("pub/empty");
    root = GetParentFolder(temp.Path("pub"), kPathSeparator);
  }

  TempFolder temp;
  std::string root;
};

TEST_F(SourceWalkTest, TakesAFoldersFilesFirstThenEachSubfolderCompletely) {
  std::vector<std::string> names = Names(CollectSourceFiles({temp.Path("pub")}, root));
  EXPECT_EQ(names, (std::vector<std::string>{"pub\\a.txt", "pub\\b.txt", "pub\\zz.txt", "pub\\sub\\c.txt",
                                             "pub\\sub\\zz.txt", "pub\\sub\\deep\\d.txt", "pub\\zz\\e.txt"}));
}

// Whatever order the file system lists them in (Windows' own on NTFS, creation order on
// FAT, any on a network volume or Linux): an NTFS folder's order, the same everywhere.
TEST(SourceWalk, OrdersEachFoldersNamesAsNtfsKeepsThem) {
  TempFolder temp;
  const std::vector<std::string> files = {
      "b.txt",
      "\xC3\x97.txt",          // ×, U+00D7
      "\xEF\xBC\x88" "1.txt",  // full-width (, U+FF08
      "_x",
      "\xC3\xA9.txt",          // é, upper case U+00C9
      "J.txt",
      "\xF0\x9F\x98\x80.txt",  // U+1F600, the units D83D DE00
      "[1].txt",
      "\xC4\xB1.txt",          // dotless ı, upper case I
      "A.txt",
  };
  for (const std::string& name : files) temp.Write("pub/" + name, "");
  temp.Write("pub/Z/y.txt", "");
  temp.Write("pub/a/x.txt", "");
  const std::string root = GetParentFolder(temp.Path("pub"), kPathSeparator);
  EXPECT_EQ(Names(CollectSourceFiles({temp.Path("pub")}, root)),
            (std::vector<std::string>{"pub\\A.txt", "pub\\b.txt", "pub\\\xC4\xB1.txt", "pub\\J.txt",
                                      "pub\\[1].txt", "pub\\_x", "pub\\\xC3\xA9.txt", "pub\\\xC3\x97.txt",
                                      "pub\\\xF0\x9F\x98\x80.txt", "pub\\\xEF\xBC\x88" "1.txt",
                                      "pub\\a\\x.txt", "pub\\Z\\y.txt"}));
}

// A source that does not exist gives nothing, and is no folder that could not be listed.
TEST_F(SourceWalkTest, KeepsTheSourcesInTheirOrderAndNamesFilesTwiceWhenNamedTwice) {
  std::vector<std::string> unreadable;
  std::vector<SourceFile> files = CollectSourceFiles(
      {temp.Path("pub/zz/e.txt"), temp.Path("missing"), temp.Path("pub/zz"), temp.Path("pub/empty")}, root, nullptr,
      nullptr, 1, [&unreadable](const SourceFile& folder) { unreadable.push_back(folder.relativeName); });
  EXPECT_EQ(unreadable, std::vector<std::string>{});
  EXPECT_EQ(Names(files), (std::vector<std::string>{"pub\\zz\\e.txt", "pub\\zz\\e.txt"}));
  EXPECT_EQ(files[0].fullPath, temp.Path("pub/zz/e.txt"));
  EXPECT_EQ(files[1].fullPath, temp.Path("pub/zz/e.txt"));
}

TEST_F(SourceWalkTest, LeavesOutWhatTheFilterExcludes) {
  std::string excludedFile = temp.Path("pub/a.txt");
  std::string excludedFolder = temp.Path("pub/sub");
  auto exclude = [&](const std::string& path) { return path == excludedFile || path == excludedFolder; };
  std::vector<std::string> names = Names(CollectSourceFiles({temp.Path("pub")}, root, exclude));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"pub\\b.txt", "pub\\zz.txt", "pub\\zz\\e.txt"}));
}

// Folders are listed by whichever thread comes first, in any order; the files come out
// in the one walk order all the same, and special files are heard of in that order too.
TEST(SourceWalk, EveryThreadCountGivesTheSameWalkOrder) {
  TempFolder temp;
  std::vector<std::string> expected;
  for (int top = 0; top < 6; ++top) {
    const std::string folder = "pub/t" + std::to_string(top);
    expected.push_back(Native(folder + "/f.txt"));
    temp.Write(folder + "/f.txt", "f");
    expected.push_back(Native(folder + "/zz.txt"));
    temp.Write(folder + "/zz.txt", "z");
    for (int sub = 0; sub < 4; ++sub) {
      const std::string inner = folder + "/s" + std::to_string(sub);
      for (int file = 0; file < 3; ++file) {
        const std::string name = inner + "/" + std::to_string(file) + ".bin";
        temp.Write(name, name);
        expected.push_back(Native(name));
      }
      temp.Write(inner + "/deep/last.txt", "x");
      expected.push_back(Native(inner + "/deep/last.txt"));
    }
  }
  temp.MakeFolder("pub/t3/s2/deep/empty");
#ifndef _WIN32
  ASSERT_EQ(mkfifo(temp.Path("pub/t1/s0/pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(temp.Path("pub/t4/pipe").c_str(), 0600), 0);
#endif
  const std::string root = temp.path().string();
  for (int jobs : {1, 2, 3, 8}) {
    std::vector<std::string> skipped;
    std::vector<SourceFile> files = CollectSourceFiles(
        {temp.Path("pub"), temp.Path("pub/t5/s3")}, root, nullptr,
        [&skipped](const SourceFile& file) { skipped.push_back(file.relativeName); }, jobs);
    std::vector<std::string> got;
    for (const SourceFile& file : files) got.push_back(file.fullPath.substr(root.size() + 1));
    std::vector<std::string> want = expected;
    for (int file = 0; file < 3; ++file) want.push_back(Native("pub/t5/s3/" + std::to_string(file) + ".bin"));
    want.push_back(Native("pub/t5/s3/deep/last.txt"));
#ifndef _WIN32
    EXPECT_EQ(skipped, (std::vector<std::string>{"pub\\t1\\s0\\pipe", "pub\\t4\\pipe"})) << "jobs " << jobs;
#endif
    EXPECT_EQ(got, want) << "jobs " << jobs;
  }
}

#ifndef _WIN32
// Folders nested one in the other deeper than any path can name, made and removed
// through calls relative to their parent, with a file in the deepest.
class NestedFolders {
 public:
  NestedFolders(const std::string& base, std::string component, int levels) : component_(std::move(component)) {
    folders_.push_back(open(base.c_str(), O_RDONLY | O_DIRECTORY));
    for (int level = 0; level < levels && folders_.back() >= 0; ++level) {
      if (mkdirat(folders_.back(), component_.c_str(), 0755) != 0) break;
      folders_.push_back(openat(folders_.back(), component_.c_str(), O_RDONLY | O_DIRECTORY));
    }
    const int file = folders_.back() >= 0 ? openat(folders_.back(), "x.txt", O_WRONLY | O_CREAT, 0644) : -1;
    made_ = file >= 0 && folders_.size() == static_cast<size_t>(levels) + 1;
    if (file >= 0) close(file);
  }
  ~NestedFolders() {
    if (folders_.back() >= 0) unlinkat(folders_.back(), "x.txt", 0);
    for (size_t level = folders_.size() - 1; level > 0; --level) {
      if (folders_[level] >= 0) close(folders_[level]);
      unlinkat(folders_[level - 1], component_.c_str(), AT_REMOVEDIR);
    }
    if (folders_[0] >= 0) close(folders_[0]);
  }
  NestedFolders(const NestedFolders&) = delete;
  NestedFolders& operator=(const NestedFolders&) = delete;
  bool made() const { return made_; }

 private:
  std::string component_;
  std::vector<int> folders_;
  bool made_ = false;
};

// A folder that cannot be listed, here one whose path is too long to open, is heard of
// at its place in the walk, under its relative name, and the walk goes on past it.
TEST(SourceWalk, ReportsAFolderItCannotListAndGoesOn) {
  TempFolder temp;
  temp.Write("pub/a.txt", "a");
  temp.Write("pub/long/f.txt", "f");
  temp.Write("pub/zz/e.txt", "e");
  const std::string component(200, 'd');
  NestedFolders nested(temp.Path("pub/long"), component, 25);
  ASSERT_TRUE(nested.made());
  // The first folder whose path with a separator reaches PATH_MAX cannot be opened.
  std::string tooLong = temp.Path("pub/long");
  std::string name = "pub\\long\\";
  while (tooLong.size() + 1 < PATH_MAX) {
    tooLong += "/" + component;
    name += component + "\\";
  }
  for (int jobs : {1, 3}) {
    std::vector<SourceFile> unreadable;
    std::vector<SourceFile> files =
        CollectSourceFiles({temp.Path("pub")}, temp.Path(), nullptr, nullptr, jobs,
                           [&unreadable](const SourceFile& folder) { unreadable.push_back(folder); });
    ASSERT_EQ(unreadable.size(), 1u) << "jobs " << jobs;
    EXPECT_EQ(unreadable[0].relativeName, name);
    EXPECT_EQ(unreadable[0].fullPath, tooLong);
    EXPECT_EQ(Names(files), (std::vector<std::string>{"pub\\a.txt", "pub\\long\\f.txt", "pub\\zz\\e.txt"}));
  }
}
#endif

TEST_F(SourceWalkTest, WalksAFolderLinkBackToAnAncestorOnlyOnce) {
  std::error_code error;
  std::filesystem::create_directory_symlink(temp.path() / "pub", temp.path() / "pub" / "sub" / "deep" / "back", error);
  if (!error) {
    std::filesystem::create_directory_symlink(temp.path() / "pub" / "zz", temp.path() / "pub" / "sub" / "side", error);
  }
  if (error) GTEST_SKIP() << "folder links cannot be made here: " << error.message();

  std::vector<std::string> names = Names(CollectSourceFiles({temp.Path("pub")}, root));
  // The link to pub itself leads nowhere new; the link to a sibling folder is an
  // ordinary second way to the same files.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"pub\\a.txt", "pub\\b.txt", "pub\\sub\\c.txt", "pub\\sub\\deep\\d.txt",
                                             "pub\\sub\\side\\e.txt", "pub\\sub\\zz.txt", "pub\\zz.txt",
                                             "pub\\zz\\e.txt"}));
}

}  // namespace
}  // namespace tarvelo
