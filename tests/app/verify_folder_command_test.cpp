#include "app/verify_folder_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include "tests/exclusive_hold_win.h"
#else
#include <sys/stat.h>

#include "tests/ordinary_user.h"
#endif

#include "app/processing/tool_cache.h"
#include "common/file_system.h"
#include "digest/feature_digest.h"
#include "listfile/json_list.h"
#include "model/size_text.h"
#include "tests/cli_run.h"
#include "tests/fake_ui_port.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::FakeUiPort;

FileEntry RowOf(const std::string& name, const std::string& bytes) {
  return FileEntry{name, FeatureDigestOfBytes(bytes), static_cast<int64_t>(bytes.size()), FormatSize(bytes.size())};
}

// A folder that once held exactly the list's files.
class VerifyFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [name, bytes] : kFiles) {
      temp.Write("client/" + name, bytes);
      state.entries.AppendEntry(RowOf(name == "sub/e.txt" ? "SUB\\E.TXT" : ListName(name), bytes));
    }
    root = temp.Path("client");
    port.folderPaths = {root};
  }

  static std::string ListName(std::string name) {
    for (char& c : name) c = c == '/' ? '\\' : c;
    return name;
  }

  // The list as a file outside the folder, for the CLI.
  std::string WriteList() {
    std::optional<std::string> bytes = FormatJsonList(state.entries);
    return bytes ? temp.Write("list.json", *bytes) : std::string();
  }

  // The folder's files made an hour ago by a clock that stands a minute later, so the
  // cache may keep their digests.
  void SettleFiles() {
    for (const auto& [name, bytes] : kFiles) {
      std::filesystem::path path = testing::PathFromUtf8(temp.Path("client/" + name));
      if (std::filesystem::exists(path)) {
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
      }
    }
    clockShift = std::make_unique<testing::ScopedFileClockShift>(60 * kFileTimeUnitsPerSecond);
  }

  inline static const std::vector<std::pair<std::string, std::string>> kFiles = {
      {"a.txt", "alpha"}, {"sub/b.txt", "bravo"}, {"sub/c.txt", "charlie"}, {"d.txt", "delta"}, {"sub/e.txt", "echo"}};

  testing::TempFolder temp;
  AppState state;
  FakeUiPort port;
  std::string root;
  std::unique_ptr<testing::ScopedFileClockShift> clockShift;
};

std::vector<std::string> RowTexts(const DifferenceReport& report) {
  std::vector<std::string> texts;
  for (const DifferenceRow& row : report.rows) {
    texts.push_back(report.kinds.at(row.kind) + " " + row.name + " [" + row.detail + "] " + std::to_string(row.bytes));
  }
  return texts;
}

// One folder with a file of each kind: each gives its row and its count, the export is
// what `tarvelo-cli verify --extra --json` writes for the same list and folder.
TEST_F(VerifyFolderTest, EachKindOfDifferenceGivesItsRowCountAndTheCliJson) {
  std::filesystem::remove(testing::PathFromUtf8(temp.Path("client/sub/b.txt")));
  temp.Write("client/sub/c.txt", "charlie!");
  temp.Write("client/new.txt", "new");
  const std::string list = WriteList();
  ASSERT_FALSE(list.empty());
  const std::string unreadable = temp.Path("client/d.txt");
#ifdef _WIN32
  testing::ExclusiveHold hold(unreadable);
  ASSERT_TRUE(hold.held());
#else
  ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
  testing::ScopedOrdinaryUser user(root);
  if (!user.failure().empty()) GTEST_SKIP() << user.failure();
#endif

  for (int jobs : {1, 3}) {
    FakeUiPort run;
    run.folderPaths = {root};
    VerifyFolderCommand(state, run, jobs);
    ASSERT_EQ(run.folderRequests.size(), 1u);
    EXPECT_EQ(run.folderRequests[0].first, WindowId::Main);
    EXPECT_EQ(run.folderRequests[0].second, "请选择要校验的文件夹");
    ASSERT_EQ(run.reports.size(), 1u) << "jobs " << jobs;
    const DifferenceReport& report = run.reports[0];
    EXPECT_EQ(report.kinds, (std::vector<std::string>{"缺失", "修改", "多余", "无法读取", "大小写不同"}));
    EXPECT_EQ(RowTexts(report),
              (std::vector<std::string>{
                  "缺失 sub\\b.txt [] 5",
                  "修改 sub\\c.txt [" + FeatureDigestOfBytes("charlie") + " → " + FeatureDigestOfBytes("charlie!") +
                      "（7 B → 8 B）] 7",
                  "无法读取 d.txt [] 0",
                  "多余 new.txt [] 0",
                  "大小写不同 SUB\\E.TXT [sub\\e.txt] 0",
              }))
        << "jobs " << jobs;
    EXPECT_EQ(report.summary, "校验完成：2 个文件一致，1 个缺失，1 个修改，1 个多余，1 个无法读取，1 个大小写不同。");
    EXPECT_EQ(run.statusText, report.summary);
    EXPECT_EQ(report.exportName, "VerifyReport.json");
    ASSERT_TRUE(report.exportText);
    testing::CliRun cli = testing::RunTool({"verify", list, "--root", root, "--extra", "--json"});
    EXPECT_EQ(cli.status, 1);
    EXPECT_EQ(report.exportText(), cli.out);
    EXPECT_TRUE(run.messages.empty());
    ASSERT_FALSE(run.progressHistory.empty());
    EXPECT_EQ(run.progressHistory.back().total, 0) << "the progress is cleared at the end";
    EXPECT_EQ(state.RunningJob, Job::None);
  }
}

// Rows the folder cannot hold as they are: a name that escapes it and a second row of
// one file. Their kinds come after the others, and only when they occur.
TEST_F(VerifyFolderTest, UnsafeAndDuplicateRowsAddTheirKindsAfterTheOthers) {
  state.entries.AppendEntry(RowOf("..\\outside.txt", "x"));
  state.entries.AppendEntry(RowOf("A.TXT", "alpha"));
  VerifyFolderCommand(state, port, 2);
  ASSERT_EQ(port.reports.size(), 1u);
  const DifferenceReport& report = port.reports[0];
  EXPECT_EQ(report.kinds,
            (std::vector<std::string>{"缺失", "修改", "多余", "无法读取", "大小写不同", "重复", "不安全"}));
  EXPECT_EQ(RowTexts(report), (std::vector<std::string>{"不安全 ..\\outside.txt [] 0", "重复 A.TXT [] 0",
                                                        "大小写不同 SUB\\E.TXT [sub\\e.txt] 0"}));
  EXPECT_EQ(report.summary, "校验完成：5 个文件一致，0 个缺失，0 个修改，0 个多余，0 个无法读取，1 个大小写不同，"
                            "1 个重复，1 个不安全。");
}

// A folder that matches still gets its window, which says so.
TEST_F(VerifyFolderTest, AMatchingFolderIsSaidToMatch) {
  AppState exact;
  for (const auto& [name, bytes] : kFiles) exact.entries.AppendEntry(RowOf(ListName(name), bytes));
  VerifyFolderCommand(exact, port, 2);
  ASSERT_EQ(port.reports.size(), 1u);
  EXPECT_TRUE(port.reports[0].rows.empty());
  EXPECT_EQ(port.reports[0].summary, "校验完成，文件夹与列表一致：5 个文件一致。");
}

// The tool's own cache of the folder: a second verify of an unchanged folder reads no
// file, one of a changed file reads that file alone, and the report is the same as
// without the cache.
TEST_F(VerifyFolderTest, ASecondVerifyReadsOnlyWhatChanged) {
  SettleFiles();
  const std::string caches = temp.MakeFolder("caches");
  DigestCounts first = VerifyFolderCommand(state, port, 2, caches);
  EXPECT_EQ(first.read, kFiles.size());
  EXPECT_EQ(first.fromCache, 0u);
  ASSERT_TRUE(std::filesystem::exists(testing::PathFromUtf8(ToolCacheFile(caches, root))));

  FakeUiPort again;
  again.folderPaths = {root};
  DigestCounts second = VerifyFolderCommand(state, again, 2, caches);
  EXPECT_EQ(second.read, 0u);
  EXPECT_EQ(second.fromCache, kFiles.size());
  ASSERT_EQ(again.reports.size(), 1u);
  EXPECT_EQ(again.reports[0].summary, port.reports.at(0).summary);

  temp.Write("client/a.txt", "alpha!");
  FakeUiPort changed, plain;
  changed.folderPaths = plain.folderPaths = {root};
  DigestCounts third = VerifyFolderCommand(state, changed, 2, caches);
  EXPECT_EQ(third.read, 1u);
  EXPECT_EQ(third.fromCache, kFiles.size() - 1);
  VerifyFolderCommand(state, plain, 2);
  ASSERT_EQ(changed.reports.size(), 1u);
  ASSERT_EQ(plain.reports.size(), 1u);
  EXPECT_EQ(RowTexts(changed.reports[0]), RowTexts(plain.reports[0]));
  EXPECT_EQ(changed.reports[0].exportText(), plain.reports[0].exportText());
}

// A pump that says stop, after any number of pumps, ends the verify: no report, the
// status says so, the progress is cleared, and the next verify runs as usual.
TEST_F(VerifyFolderTest, APumpThatSaysStopCancelsWithoutAReport) {
  for (int pumps : {0, 1, 3}) {
    for (int jobs : {1, 2}) {
      FakeUiPort run;
      run.folderPaths = {root, root};
      for (int i = 0; i < pumps; ++i) run.duringPump.emplace_back([] {});
      run.duringPump.emplace_back([&run] { run.closing = true; });
      VerifyFolderCommand(state, run, jobs);
      EXPECT_TRUE(run.reports.empty()) << pumps << " pumps, jobs " << jobs;
      EXPECT_EQ(run.statusText, "校验已取消。");
      ASSERT_FALSE(run.progressHistory.empty());
      EXPECT_EQ(run.progressHistory.back().total, 0);
      EXPECT_EQ(state.RunningJob, Job::None);

      run.closing = false;
      VerifyFolderCommand(state, run, jobs);
      EXPECT_EQ(run.reports.size(), 1u);
    }
  }
}

// Esc while the verify runs asks it to stop through the state, and the request ends
// with the job: the next one is not stopped by it.
TEST_F(VerifyFolderTest, ACancelRequestEndsWithTheJob) {
  port.duringPump.emplace_back([this] {
    EXPECT_EQ(state.RunningJob, Job::Verify);
    state.CancelRequested = true;
  });
  VerifyFolderCommand(state, port, 2);
  EXPECT_FALSE(state.CancelRequested);
}

TEST_F(VerifyFolderTest, RefusesWhileBusyAndForAnEmptyList) {
  state.RunningJob = Job::Processing;
  VerifyFolderCommand(state, port, 2);
  state.RunningJob = Job::None;
  AppState empty;
  VerifyFolderCommand(empty, port, 2);
  ASSERT_EQ(port.messages.size(), 2u);
  EXPECT_EQ(port.messages[0].text, "正在处理中，请稍后再试。");
  EXPECT_EQ(port.messages[0].caption, "操作终止");
  EXPECT_EQ(port.messages[1].text, "列表中没有数据。");
  EXPECT_EQ(port.messages[1].caption, "提示");
  EXPECT_TRUE(port.folderRequests.empty());
  EXPECT_TRUE(port.reports.empty());

  // A cancelled folder dialog verifies nothing.
  port.folderPaths = {""};
  VerifyFolderCommand(state, port, 2);
  EXPECT_EQ(port.folderRequests.size(), 1u);
  EXPECT_TRUE(port.reports.empty());
  EXPECT_EQ(port.pumpCount, 0);
}

}  // namespace
}  // namespace tarvelo
