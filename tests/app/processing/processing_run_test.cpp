#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>

#include "common/file_system.h"
#include "common/text.h"
#include "app/processing/processing_run.h"
#include "app/processing/tool_cache.h"
#include "tests/fake_ui_port.h"
#include "tests/ordinary_user.h"
#include "tests/test_files.h"
#include "tests/unsaved_edit.h"

namespace tarvelo {
namespace {

using testing::FakeUiPort;
using testing::TempFolder;

constexpr char kDigestOfAbc[] = "EC0405C5AEF93E771CD80E0DB180B88B";
constexpr char kDigestOfNothing[] = "D41D8CD98F00B204E9800998ECF8427E";

// Runs action during each of the next pumps.
void DuringEveryPump(FakeUiPort& port, const std::function<void()>& action, int pumps = 200) {
  for (int i = 0; i < pumps; ++i) port.duringPump.push_back(action);
}

std::vector<std::string> FileNames(const AppState& state) {
  std::vector<std::string> names;
  for (const FileEntry& row : state.entries.Rows()) names.push_back(row.FileName);
  return names;
}

// A path outside the root keeps all of it, with the list's separators.
std::string ListForm(std::string path) {
  std::replace(path.begin(), path.end(), kPathSeparator, '\\');
  return path;
}

void AddRow(AppState& state, const std::string& name) { state.entries.AppendEntry(FileEntry{name, "", 0, "0 B"}); }

class ProcessingRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp.Write("pub/a.txt", "abc");
    temp.Write("pub/b.txt", "");
    temp.Write("pub/sub/c.txt", "abc");
    root = GetParentFolder(temp.Path("pub"), kPathSeparator);
  }

  TempFolder temp;
  std::string root;
  AppState state;
  FakeUiPort port;
};

TEST_F(ProcessingRunTest, TurnsAFolderIntoRowsWithNamesDigestsAndSizes) {
  testing::MakeUnsavedEdit(state);
  ProcessSources(state, port, {temp.Path("pub")}, root);

  const std::vector<FileEntry>& rows = state.entries.Rows();
  ASSERT_EQ(FileNames(state), (std::vector<std::string>{"pub\\a.txt", "pub\\b.txt", "pub\\sub\\c.txt"}));
  EXPECT_EQ(rows[0].MD5, kDigestOfAbc);
  EXPECT_EQ(rows[0].Size, 3);
  EXPECT_EQ(rows[0].SizeText, "3 B");
  EXPECT_EQ(rows[1].MD5, kDigestOfNothing);
  EXPECT_EQ(rows[1].Size, 0);
  EXPECT_EQ(rows[1].SizeText, "0 B");
  EXPECT_TRUE(port.messages.empty()) << "an empty list is filled without a question";
  EXPECT_EQ(port.autoFitCount, 1);
  EXPECT_EQ(port.statusText, "处理完成，列表共有3条数据。");
  EXPECT_NE(std::find(port.statusHistory.begin(), port.statusHistory.end(), "正在处理:pub\\sub\\c.txt"),
            port.statusHistory.end());
  EXPECT_TRUE(state.ListModified()) << "a run leaves ListModified alone";
  EXPECT_EQ(state.RunningJob, Job::None);
}

TEST_F(ProcessingRunTest, NamesFileAndFolderSourcesAlikeWhateverTheRootLooksLike) {
  std::vector<std::string> sources = {temp.Path("pub/a.txt"), temp.Path("pub/sub")};
  const struct {
    std::string root;
    std::vector<std::string> names;
  } cases[] = {
      {temp.Path("pub"), {"a.txt", "sub\\c.txt"}},
      {temp.Path("pub") + kPathSeparator, {"a.txt", "sub\\c.txt"}},
      {temp.Path("pub/sub"), {ListForm(temp.Path("pub/a.txt")), "c.txt"}},
      {"", {ListForm(temp.Path("pub/a.txt")), ListForm(temp.Path("pub/sub/c.txt"))}},
  };
  for (const auto& c : cases) {
    AppState run;
    FakeUiPort quiet;
    ProcessSources(run, quiet, sources, c.root);
    EXPECT_EQ(FileNames(run), c.names) << "root " << c.root;
  }
}

// The walk finds the file, and it is gone by the time a worker opens it: with one
// worker, the files are opened in walk order, so reading a.txt comes first.
TEST_F(ProcessingRunTest, GivesAFileThatVanishesBeforeItsDigestAnEmptyRow) {
  const std::string doomed = temp.Write("pub/b.txt", "soon gone");
  testing::ScopedReadFault vanish([&](const std::string& path, int64_t) {
    std::error_code error;
    if (path == temp.Path("pub/a.txt")) std::filesystem::remove(testing::PathFromUtf8(doomed), error);
    return false;
  });
  ProcessSources(state, port, {temp.Path("pub")}, root, /*jobs=*/1);

  ASSERT_FALSE(std::filesystem::exists(testing::PathFromUtf8(doomed)));
  ASSERT_EQ(state.entries.RowCount(), 3);
  EXPECT_EQ(state.entries.Rows()[0].MD5, kDigestOfAbc);
  EXPECT_EQ(state.entries.Rows()[1].FileName, "pub\\b.txt");
  EXPECT_EQ(state.entries.Rows()[1].MD5, "");
  EXPECT_EQ(state.entries.Rows()[1].Size, 0);
  EXPECT_EQ(state.entries.Rows()[1].SizeText, "0 B");
  EXPECT_EQ(state.entries.Rows()[2].MD5, kDigestOfAbc);
}

// After the final status text a warning owned by the main window counts the files
// that could not be read and names the first ten; a read that fails part-way counts.
TEST_F(ProcessingRunTest, WarnsOfUnreadableFilesAfterTheFinalStatus) {
  for (int i = 0; i < 12; ++i) temp.WriteRepeated("many/f" + std::string(i < 10 ? "0" : "") + std::to_string(i), 'x', 1048577);
  const std::string manyFolder = temp.Path("many") + kPathSeparator;
  testing::ScopedReadFault fault([&](const std::string& path, int64_t offset) {
    return path.rfind(manyFolder, 0) == 0 && offset >= 1048576;
  });
  ProcessSources(state, port, {temp.Path("pub"), temp.Path("many")}, root);

  ASSERT_EQ(state.entries.RowCount(), 15);
  EXPECT_EQ(state.entries.Rows()[14].MD5, "");
  EXPECT_EQ(state.entries.Rows()[14].Size, 0);
  ASSERT_EQ(port.messages.size(), 1u);
  const testing::RecordedMessage& box = port.messages[0];
  EXPECT_EQ(box.owner, WindowId::Main);
  EXPECT_EQ(box.caption, "提示");
  EXPECT_EQ(box.icon, MessageIcon::Warning);
  EXPECT_FALSE(box.question);
  EXPECT_EQ(box.statusWhenShown, "处理完成，列表共有15条数据。");
  EXPECT_EQ(box.text,
            "有12个文件无法读取，列表中它们的MD5为空、大小为0：\r\n"
            "many\\f00\r\nmany\\f01\r\nmany\\f02\r\nmany\\f03\r\nmany\\f04\r\n"
            "many\\f05\r\nmany\\f06\r\nmany\\f07\r\nmany\\f08\r\nmany\\f09\r\n……");
}

// The tool keeps the full path of a file outside the root, and the warning names it.
TEST_F(ProcessingRunTest, WarnsOfRowsKeptWithTheirFullPath) {
  const std::string outside = temp.Write("elsewhere/x.txt", "abc");
  const std::string missing = temp.Path("pub/gone.txt");
  testing::ScopedReadFault fault([&](const std::string& path, int64_t) { return path == temp.Path("pub/a.txt"); });
  ProcessSources(state, port, {temp.Path("pub/a.txt"), outside, temp.Path("pub/b.txt"), missing}, temp.Path("pub"));
  ASSERT_EQ(FileNames(state), (std::vector<std::string>{"a.txt", ListForm(outside), "b.txt"}));
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text,
            "有1个文件无法读取，列表中它们的MD5为空、大小为0：\r\na.txt\r\n\r\n"
            "有1个文件不在根目录中，列表中记录的是完整路径：\r\n" + ListForm(outside));
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Warning);
}

#ifndef _WIN32
// A folder that cannot be listed has no rows to carry a mark, so the warning names it
// beside the unreadable files: the list is short of its files.
TEST_F(ProcessingRunTest, WarnsOfFoldersItCannotListWithTheUnreadableFiles) {
  temp.Write("pub/locked/x.txt", "abc");
  temp.Write("pub/sub/shut/y.txt", "abc");
  testing::LockedFolder locked(temp.Path("pub/locked"));
  testing::LockedFolder shut(temp.Path("pub/sub/shut"));
  ASSERT_TRUE(locked.locked() && shut.locked());
  testing::ScopedReadFault fault([&](const std::string& path, int64_t) { return path == temp.Path("pub/a.txt"); });
  testing::ScopedOrdinaryUser user(temp.Path("pub"));
  if (!user.failure().empty()) GTEST_SKIP() << user.failure();

  ProcessSources(state, port, {temp.Path("pub")}, root);
  EXPECT_EQ(FileNames(state), (std::vector<std::string>{"pub\\a.txt", "pub\\b.txt", "pub\\sub\\c.txt"}));
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].statusWhenShown, "处理完成，列表共有3条数据。");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(port.messages[0].text,
            "有1个文件无法读取，列表中它们的MD5为空、大小为0：\r\npub\\a.txt\r\n\r\n"
            "有2个文件夹无法读取，其中的文件不在列表中：\r\npub\\locked\\\r\npub\\sub\\shut\\");

  // A run of nothing but such a folder still ends with the warning.
  FakeUiPort alone;
  AppState empty;
  ProcessSources(empty, alone, {temp.Path("pub/locked")}, root);
  EXPECT_EQ(empty.entries.RowCount(), 0);
  ASSERT_EQ(alone.messages.size(), 1u);
  EXPECT_EQ(alone.messages[0].text, "有1个文件夹无法读取，其中的文件不在列表中：\r\npub\\locked\\");
}
#endif

#ifndef _WIN32
// A pipe has no row, and the box says so: a client would miss the file the publisher
// sees in the folder.
TEST_F(ProcessingRunTest, WarnsOfPipesAndDevicesItLeftOut) {
  ASSERT_NE(temp.MakeFifo("pub/sub/pipe"), "");
  ASSERT_NE(temp.MakeLink("pub/zero", "/dev/zero"), "");
  ProcessSources(state, port, {temp.Path("pub")}, root);
  EXPECT_EQ(FileNames(state), (std::vector<std::string>{"pub\\a.txt", "pub\\b.txt", "pub\\sub\\c.txt"}));
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].statusWhenShown, "处理完成，列表共有3条数据。");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(port.messages[0].text,
            "有2个文件不是普通文件（管道、套接字或设备），已跳过，不在列表中：\r\npub\\zero\r\npub\\sub\\pipe");
}
#endif

// The files of the tree that are opened while it lives.
class OpenedFiles {
 public:
  explicit OpenedFiles(std::string tree)
      : fault_([this, tree = std::move(tree)](const std::string& path, int64_t) {
          if (path.rfind(tree, 0) == 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            opened_.insert(path);
          }
          return false;
        }) {}
  std::set<std::string> Opened() {
    std::lock_guard<std::mutex> lock(mutex_);
    return opened_;
  }

 private:
  std::mutex mutex_;
  std::set<std::string> opened_;
  testing::ScopedReadFault fault_;
};

// The tool keeps a cache per root without a setting: a second run reads what changed and
// takes the rest from it, and the rows are those of a run without it.
TEST_F(ProcessingRunTest, ASecondRunReadsOnlyTheFileThatChanged) {
  // Files written an hour ago, by a clock that stands a minute later: settled for the cache.
  for (const char* name : {"pub/a.txt", "pub/b.txt", "pub/sub/c.txt"}) {
    std::filesystem::last_write_time(testing::PathFromUtf8(temp.Path(name)),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  }
  testing::ScopedFileClockShift later(60 * kFileTimeUnitsPerSecond);
  const std::string caches = temp.MakeFolder("caches");

  DigestCounts first = ProcessSources(state, port, {temp.Path("pub")}, root, 2, caches);
  EXPECT_EQ(first.read, 3u);
  EXPECT_EQ(first.fromCache, 0u);
  ASSERT_TRUE(std::filesystem::exists(testing::PathFromUtf8(ToolCacheFile(caches, root))));

  for (int jobs : {1, 2}) {
    const std::string changed(3 + jobs, 'x');
    temp.Write("pub/sub/c.txt", changed);
    AppState again, plain;
    FakeUiPort quiet;
    OpenedFiles opened(temp.Path("pub"));
    DigestCounts second = ProcessSources(again, quiet, {temp.Path("pub")}, root, jobs, caches);
    EXPECT_EQ(second.read, 1u) << "jobs " << jobs;
    EXPECT_EQ(second.fromCache, 2u) << "jobs " << jobs;
    EXPECT_EQ(opened.Opened(), std::set<std::string>{temp.Path("pub/sub/c.txt")}) << "jobs " << jobs;

    ProcessSources(plain, quiet, {temp.Path("pub")}, root, jobs);
    ASSERT_EQ(again.entries.RowCount(), 3);
    EXPECT_EQ(again.entries.Rows()[2].Size, static_cast<int64_t>(changed.size()));
    for (int row = 0; row < 3; ++row) {
      for (int column : {kColumnFileName, kColumnMD5, kColumnSizeText}) {
        EXPECT_EQ(again.entries.CellText(row, column), plain.entries.CellText(row, column)) << row << ' ' << column;
      }
    }
  }
}

// A cache folder inside the tree, as in a user's profile, never lists the cache; a cache
// that cannot be read costs nothing but reading every file.
TEST_F(ProcessingRunTest, TheCacheIsNeverARowAndADamagedOneIsReadAround) {
  const std::string caches = temp.MakeFolder("pub/caches");
  const std::string cache = ToolCacheFile(caches, root);
  for (const char* bytes : {"", "TVDCACHE and then nothing of a cache"}) {
    temp.Write("pub/caches/" + cache.substr(caches.size() + 1), bytes);
    AppState run;
    FakeUiPort quiet;
    DigestCounts counts = ProcessSources(run, quiet, {temp.Path("pub")}, root, 2, caches);
    EXPECT_EQ(FileNames(run), (std::vector<std::string>{"pub\\a.txt", "pub\\b.txt", "pub\\sub\\c.txt"}));
    EXPECT_EQ(counts.read, 3u);
    EXPECT_TRUE(quiet.messages.empty());
  }
}

TEST_F(ProcessingRunTest, AddsNothingForEmptyOrMissingSourcesButStillReports) {
  temp.MakeFolder("pub/empty");
  std::vector<std::string> sources = {temp.Path("pub/empty"), temp.Path("no such thing")};
  ProcessSources(state, port, sources, root);
  EXPECT_EQ(state.entries.RowCount(), 0);
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(port.statusText, "处理完成，列表共有0条数据。");
}

// The tool lists a tree in the order the CLI does on every platform: each folder's
// files, then its folders, in NTFS's order ('_' after the letters, case folded).
TEST_F(ProcessingRunTest, OrdersRowsAsAnNtfsFolderListsNames) {
  for (const char* name : {"pub/C.txt", "pub/_x", "pub/Z/y.txt", "pub/sub/B.txt", "pub/\xD0\xAF.txt",
                           "pub/\xD1\x84.txt"}) {
    temp.Write(name, "");
  }
  ProcessSources(state, port, {temp.Path("pub")}, root);
  EXPECT_EQ(FileNames(state), (std::vector<std::string>{"pub\\a.txt", "pub\\b.txt", "pub\\C.txt", "pub\\_x",
                                                        "pub\\\xD1\x84.txt", "pub\\\xD0\xAF.txt",
                                                        "pub\\sub\\B.txt", "pub\\sub\\c.txt",
                                                        "pub\\Z\\y.txt"}));
}

TEST_F(ProcessingRunTest, ListsHiddenFiles) {
  temp.Write("pub/sub/.hidden", "abc");
  ProcessSources(state, port, {temp.Path("pub/sub")}, root);
  std::vector<std::string> names = FileNames(state);
  EXPECT_NE(std::find(names.begin(), names.end(), "pub\\sub\\.hidden"), names.end());
}

TEST_F(ProcessingRunTest, AsksBeforeFillingAListThatHasRows) {
  for (bool yes : {true, false}) {
    AppState run;
    FakeUiPort asked;
    AddRow(run, "old.txt");
    asked.answers.push_back(yes);
    ProcessSources(run, asked, {temp.Path("pub/a.txt")}, root);

    ASSERT_EQ(asked.messages.size(), 1u);
    const testing::RecordedMessage& question = asked.messages[0];
    EXPECT_EQ(question.text, "是否清空列表数据重新开始？");
    EXPECT_EQ(question.caption, "清空列表");
    EXPECT_EQ(question.icon, MessageIcon::Question);
    EXPECT_EQ(question.owner, WindowId::Main);
    EXPECT_TRUE(question.question);
    EXPECT_TRUE(question.focusNo) << "Enter must answer No";
    if (yes) {
      EXPECT_EQ(FileNames(run), (std::vector<std::string>{"pub\\a.txt"}));
      EXPECT_EQ(asked.statusText, "处理完成，列表共有1条数据。");
    } else {
      EXPECT_EQ(FileNames(run), (std::vector<std::string>{"old.txt", "pub\\a.txt"}));
      EXPECT_EQ(asked.statusText, "处理完成，列表共有2条数据。");
    }
  }
}

TEST_F(ProcessingRunTest, IsBusyFromItsStartToItsEnd) {
  int busyPumps = 0;
  int pumps = 0;
  DuringEveryPump(port, [&] {
    ++pumps;
    if (state.RunningJob == Job::Processing) ++busyPumps;
  });
  ProcessSources(state, port, {temp.Path("pub")}, root);
  EXPECT_GT(pumps, 0);
  EXPECT_EQ(busyPumps, pumps);
  EXPECT_EQ(state.RunningJob, Job::None);
}

TEST_F(ProcessingRunTest, StopsAtThePumpThatReportsTheProgramClosing) {
  DuringEveryPump(port, [&] {
    if (state.entries.RowCount() == 1) port.closing = true;
  });
  ProcessSources(state, port, {temp.Path("pub")}, root);
  EXPECT_EQ(state.entries.RowCount(), 1);
  EXPECT_EQ(port.autoFitCount, 0) << "nothing may touch a window that is going away";
  EXPECT_EQ(port.statusText, "正在处理:pub\\a.txt");
  EXPECT_EQ(state.RunningJob, Job::None);
}

// The figures the status bar shows, as the port was told them.
class ProgressPort : public FakeUiPort {
 public:
  void SetProgress(const WorkProgress& progress) override { progressSeen.push_back(progress); }
  std::vector<WorkProgress> progressSeen;
};

TEST_F(ProcessingRunTest, TellsFilesAndBytesFromTheFirstFigureAndClearsThemWhicheverWayItEnds) {
  for (const bool closingAtFirstRow : {false, true}) {
    AppState fresh;
    ProgressPort progressPort;
    DuringEveryPump(progressPort, [&] {
      if (closingAtFirstRow && fresh.entries.RowCount() == 1) progressPort.closing = true;
    });
    ProcessSources(fresh, progressPort, {temp.Path("pub")}, root);
    // A walk that takes long enough tells how many files it has found first.
    std::vector<WorkProgress> seen = progressPort.progressSeen;
    const auto walked = std::find_if(seen.begin(), seen.end(), [](const WorkProgress& p) { return !p.walking; });
    for (auto figure = seen.begin(); figure != walked; ++figure) EXPECT_LE(figure->done, 3);
    seen.erase(seen.begin(), walked);
    ASSERT_GE(seen.size(), 2u) << closingAtFirstRow;
    EXPECT_EQ(seen.front().done, 0);
    EXPECT_EQ(seen.front().total, 3) << "the walk is done before the first figure";
    EXPECT_EQ(seen.front().bytesTotal, 6);
    EXPECT_EQ(seen.back().total, 0) << closingAtFirstRow;
    for (size_t i = 0; i + 1 < seen.size(); ++i) {
      EXPECT_EQ(seen[i].total, 3);
      EXPECT_EQ(seen[i].bytesTotal, 6);
    }
    if (!closingAtFirstRow) {
      const WorkProgress& last = seen[seen.size() - 2];
      EXPECT_EQ(last.done, 3);
      EXPECT_EQ(last.bytesDone, 6);
    }
  }
}

}  // namespace
}  // namespace tarvelo
