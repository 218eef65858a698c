/*
 * Checks AddSources, which turns paths into typed rows and proposes a root, and StartProcessing,
 * which refuses an empty list or closes its window and runs over the rows. Both work on one
 * SourceList and one fake port, so the pump count adds up over a test and shows how far the work
 * had come at a given moment.
 */
#include <gtest/gtest.h>

#include "common/file_system.h"
#include "common/text.h"
#include "app/processing/source_list.h"
#include "tests/fake_ui_port.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::FakeUiPort;
using testing::TempFolder;

class SourceListTest : public ::testing::Test {
 protected:
  TempFolder temp;
  SourceList sources;
  FakeUiPort port;
};

TEST_F(SourceListTest, ListsDroppedFilesAndProposesTheFolderOfTheLast) {
  std::string a = temp.Write("pub/a.txt", "a");
  std::string b = temp.Write("pub/b.txt", "b");
  std::string c = temp.Write("pub/bin/c.dll", "c");
  std::vector<int> shown;
  int added = AddSources(sources, port, {a, b, c}, [&](int row) { shown.push_back(row); });

  EXPECT_EQ(added, 3);
  ASSERT_EQ(sources.rows.size(), 3u);
  for (const SourceRow& row : sources.rows) EXPECT_EQ(row.type, "文件") << row.path;
  EXPECT_EQ(sources.rows[2].path, c);
  // The root follows the last path added, c.dll, not the folder common to all three, and ends with
  // a separator.
  EXPECT_EQ(sources.rootText, temp.Path("pub/bin") + kPathSeparator);
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(port.pumpCount, 3);
}

TEST_F(SourceListTest, TakesFoldersAndMissingPathsForFolders) {
  std::string folder = temp.MakeFolder("pub/bin");
  std::string missing = temp.Path("pub/gone");
  // A path that does not exist is not a file either, so it gets the folder type; the root is its
  // parent, pub.
  AddSources(sources, port, {folder, missing});
  ASSERT_EQ(sources.rows.size(), 2u);
  EXPECT_EQ(sources.rows[0].type, "文件夹");
  EXPECT_EQ(sources.rows[1].type, "文件夹");
  EXPECT_EQ(sources.rootText, temp.Path("pub") + kPathSeparator);
}

TEST_F(SourceListTest, SkipsPathsAlreadyListedIgnoringAsciiCase) {
  // None of these paths has to exist, as duplicates are found by comparing text.
  AddSources(sources, port, {"C:\\pub\\a.txt", "C:\\Pub\\中\\x"});
  int pumpsBefore = port.pumpCount;

  // Only D:\New is added: the first two match rows from the earlier call, and d:\new matches the
  // row added just before it. Skipped paths do not pump.
  int added = AddSources(sources, port, {"C:\\PUB\\A.TXT", "c:\\pub\\中\\X", "D:\\New", "d:\\new"});
  EXPECT_EQ(added, 1) << "a later path of the same text counts as listed";
  ASSERT_EQ(sources.rows.size(), 3u);
  EXPECT_EQ(sources.rows[2].path, "D:\\New");
  EXPECT_EQ(port.pumpCount, pumpsBefore + 1);

  sources.rootText = "typed";
  EXPECT_EQ(AddSources(sources, port, {"C:\\PUB\\A.TXT"}), 0);
  EXPECT_EQ(sources.rootText, "typed") << "a skipped path leaves the root box alone";
}

TEST_F(SourceListTest, StopsAddingWhenTheProgramCloses) {
  port.closing = true;
  // The first row goes in before its pump reports the closing, so the count is 1 and not 0.
  EXPECT_EQ(AddSources(sources, port, {"a", "b", "c"}), 1);
}

TEST_F(SourceListTest, StartRefusesAnEmptyListAndKeepsTheWindow) {
  AppState state;
  bool closed = false;
  EXPECT_FALSE(StartProcessing(state, port, sources, [&] { closed = true; }));
  EXPECT_FALSE(closed);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "请拖入或打开需要处理的文件或文件夹。");
  EXPECT_EQ(port.messages[0].caption, "错误");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(port.messages[0].owner, WindowId::Processing);
  EXPECT_FALSE(port.messages[0].question);
}

TEST_F(SourceListTest, StartClosesTheWindowThenRunsOverEverySourceWithTheRootAsTyped) {
  temp.Write("pub/a.txt", "a");
  temp.Write("pub/sub/b.txt", "b");
  AddSources(sources, port, {temp.Path("pub/a.txt"), temp.Path("pub/sub")});
  sources.rootText = temp.Path("pub");  // typed without its separator

  AppState state;
  int pumpsAtClose = -1;
  bool ran = StartProcessing(state, port, sources, [&] {
    pumpsAtClose = port.pumpCount;
    // Emptying the model here proves that the run has its paths and root before the callback;
    // otherwise no rows would follow.
    sources = SourceList{};  // the window's model goes with the window
  });
  EXPECT_TRUE(ran);
  // Both pumps belong to the two rows AddSources added; a run already under way would have raised
  // the count.
  EXPECT_EQ(pumpsAtClose, 2) << "the window closes before the run starts";
  std::vector<std::string> names;
  for (const FileEntry& row : state.entries.Rows()) names.push_back(row.FileName);
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "sub\\b.txt"}));
}

}  // namespace
}  // namespace tarvelo
