/*
 * Drives the compare command and the export of its result through a fake UI port, which hands out
 * queued dialog paths and records the requests, messages, status texts and reports it receives.
 * The fixture fills the open list with the newer release, and a test writes the older release to a
 * temporary file and queues that path as the user's choice. CompareListsCommand then leaves either
 * a report or an error message in the port, and ExportDifferencesCommand takes that report on to a
 * save dialog. Comparing must not alter the open list, so several tests end by checking its rows,
 * path and history.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/compare_lists_command.h"
#include "app/difference_export.h"
#include "app/open_list_command.h"
#include "common/file_system.h"
#include "listfile/list_formats.h"
#include "model/job.h"
#include "tests/cli_run.h"
#include "tests/fake_ui_port.h"
#include "tests/list_diff_samples.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::DiffSampleRow;
using testing::EntryListOf;
using testing::FakeUiPort;
using testing::kNewerRelease;
using testing::kOlderRelease;
using testing::ReadBytes;
using testing::RunTool;
using testing::TempFolder;

// Pairs of description and pattern, split by '|'. The text is compared whole, so a changed label
// or a reordered pair fails the test as much as a changed pattern.
constexpr char kOpenFilter[] =
    "所有支持的文件格式(*.xml;*.json)|*.xml;*.json|可扩展标记语言文件(*.xml)|*.xml|JSON文件|*.json|所有文件(*.*)|*.*";

class CompareListsCommandTest : public ::testing::Test {
 protected:
  // Puts the newer release in memory only: new.xml is a path with no file behind it, so a test
  // that needs these rows on disk has to write them itself.
  void SetUp() override {
    for (const FileEntry& row : kNewerRelease) state.entries.AppendEntry(row);
    state.CurrentListPath = temp.Path("new.xml");
  }

  // A false result from WriteListFile means the list was written. The check is an EXPECT because
  // an ASSERT returns without a value and does not compile in a function that returns a string.
  std::string WriteList(const std::string& name, const std::vector<FileEntry>& rows) {
    const std::string path = temp.Path(name);
    EXPECT_FALSE(WriteListFile(path, EntryListOf(rows), ""));
    return path;
  }

  // What the test changed in the open list: its rows, file and history.
  void ExpectOpenListUntouched() const {
    // Stops here on a wrong count, because the loop below indexes Rows() by the expected size. An
    // ASSERT in a helper leaves just the helper; the calling test goes on.
    ASSERT_EQ(state.entries.RowCount(), static_cast<int>(kNewerRelease.size()));
    for (size_t i = 0; i < kNewerRelease.size(); ++i) {
      EXPECT_EQ(state.entries.Rows()[i].FileName, kNewerRelease[i].FileName);
      EXPECT_EQ(state.entries.Rows()[i].MD5, kNewerRelease[i].MD5);
    }
    EXPECT_EQ(state.CurrentListPath, temp.Path("new.xml"));
    // The rows SetUp appended leave no undo step and no modified mark, so either one found here
    // comes from the command under test.
    EXPECT_FALSE(state.entries.NextUndo().has_value());
    EXPECT_FALSE(state.ListModified());
  }

  TempFolder temp;
  AppState state;
  FakeUiPort port;
};

TEST_F(CompareListsCommandTest, ReportsEachKindOfChangeSinceTheChosenList) {
  for (const char* name : {"old.xml", "old.json"}) {
    SCOPED_TRACE(name);
    // A new port for each format keeps the counts below at one. The state is shared by both
    // passes, so the first pass must leave it fit for the second.
    FakeUiPort ui;
    ui.SetStatusText("共有4条记录。");
    ui.dialogPaths.push_back(WriteList(name, kOlderRelease));
    CompareListsCommand(state, ui);
    // Busy while it reads and compares, then as before.
    EXPECT_EQ(ui.statusHistory, (std::vector<std::string>{"共有4条记录。", "正在比较列表…", "共有4条记录。"}));
    // A job left set would get the next pass refused as busy.
    EXPECT_EQ(state.RunningJob, Job::None);

    ASSERT_EQ(ui.openRequests.size(), 1u);
    EXPECT_EQ(ui.openRequests[0].owner, WindowId::Main);
    EXPECT_EQ(ui.openRequests[0].title, "选择要比较的列表");
    EXPECT_EQ(ui.openRequests[0].filter, kOpenFilter);
    EXPECT_EQ(ui.openRequests[0].initialFolder, GetExecutableFolder());
    EXPECT_TRUE(ui.messages.empty());

    ASSERT_EQ(ui.reports.size(), 1u);
    const DifferenceReport& report = ui.reports[0];
    EXPECT_EQ(report.kinds, (std::vector<std::string>{"新增", "删除", "修改", "移动"}));
    // The download size adds up the bytes of the rows checked below: 2048 + 0 + 5 + 0 = 2053, and
    // 2053 / 1024 shows as 2.00 KB. Deleted and moved files add nothing.
    EXPECT_EQ(report.summary, std::string("与 ") + name +
                                  " 相比：新增 1，删除 1，修改 1，移动 1，未变 1；客户端需下载 2.00 KB");
    EXPECT_NE(report.caption.find(temp.Path(name)), std::string::npos);
    EXPECT_TRUE(report.showsBytes);
    EXPECT_EQ(report.exportName, "ListDiff.json");

    // kind is an index into report.kinds, so 0 is 新增 and 3 is 移动. A changed file counts with its
    // whole new size: 3 B to 5 B gives 5 bytes, not 2.
    const struct {
      int kind;
      const char* name;
      const char* detail;
      int64_t bytes;
    } expected[] = {
        {0, "added.exe", "F5302386464F953ED581EDAC03556E55", 2048},
        {1, "gone.txt", "92EB5FFEE6AE2FEC3AD71C777531578F", 0},
        {2, "BIN\\changed.dll", "4A8A08F09D37B73795649038408B5F33 → E1671797C52E15F763380B45E841EC32，大小 3 B → 5 B",
         5},
        {3, "new\\name.bin", "由 old\\name.bin 移动", 0},
    };
    ASSERT_EQ(report.rows.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(report.rows[i].kind, expected[i].kind);
      EXPECT_EQ(report.rows[i].name, expected[i].name);
      EXPECT_EQ(report.rows[i].detail, expected[i].detail);
      EXPECT_EQ(report.rows[i].bytes, expected[i].bytes);
    }
    ExpectOpenListUntouched();
  }
}

TEST_F(CompareListsCommandTest, ExportWritesWhatDiffJsonPrintsForTheSameLists) {
  const std::string oldList = WriteList("old.xml", kOlderRelease);
  // Holds the same rows as the open list, so the tool reads from disk what the command takes from
  // memory, and the two outputs can be compared byte for byte.
  const std::string newList = WriteList("new.json", kNewerRelease);
  port.dialogPaths.push_back(oldList);
  CompareListsCommand(state, port);
  ASSERT_EQ(port.reports.size(), 1u);

  const testing::CliRun cli = RunTool({"diff", "--json", oldList, newList});
  // These lists differ, and the tool reports that with status 1; its error text is shown when the
  // status is another.
  ASSERT_EQ(cli.status, 1) << cli.err;
  const std::string target = temp.Path("ListDiff.json");
  // Queued after the comparison has taken its own path, so this one answers the save dialog.
  port.dialogPaths.push_back(target);
  ExportDifferencesCommand(port.reports[0], port);

  ASSERT_EQ(port.saveRequests.size(), 1u);
  EXPECT_EQ(port.saveRequests[0].owner, WindowId::Differences);
  EXPECT_EQ(port.saveRequests[0].defaultName, "ListDiff.json");
  EXPECT_EQ(ReadBytes(target), cli.out);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "保存成功！\r\n" + target);
  EXPECT_EQ(port.messages[0].owner, WindowId::Differences);
}

TEST_F(CompareListsCommandTest, ExportThatCannotWriteSaysSoAndACancelWritesNothing) {
  port.dialogPaths.push_back(WriteList("old.xml", kOlderRelease));
  CompareListsCommand(state, port);
  ASSERT_EQ(port.reports.size(), 1u);

  // An empty path is how the fake dialog reports a cancel.
  port.dialogPaths.push_back("");
  ExportDifferencesCommand(port.reports[0], port);
  EXPECT_TRUE(port.messages.empty());

  // The folder does not exist, so the write must fail, and the last check shows that nothing
  // appeared at the target. The single message also confirms that the cancel before it added none.
  const std::string target = temp.Path("missing folder/ListDiff.json");
  port.dialogPaths.push_back(target);
  ExportDifferencesCommand(port.reports[0], port);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "保存失败！\r\n" + target);
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Error);
  EXPECT_FALSE(PathExists(target));
}

TEST_F(CompareListsCommandTest, AListThatCannotBeReadIsReportedAsOpeningReportsIt) {
  // The first two files break off in the middle of their markup, while the third is refused for
  // its type. The two kinds of failure carry different captions.
  const struct {
    std::string path;
    const char* message;
    const char* caption;
  } cases[] = {
      {temp.Write("broken.xml", "<UpdateList><File"), "此XML文件格式不支持或结构已损坏。", "打开终止"},
      {temp.Write("broken.json", "{\"data\": ["), "此JSON文件格式不支持或结构已损坏。", "打开终止"},
      {temp.Write("list.csv", "\"a\",\"b\""), "不支持此类型格式。", "错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FakeUiPort ui;
    ui.dialogPaths.push_back(c.path);
    CompareListsCommand(state, ui);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, c.message);
    EXPECT_EQ(ui.messages[0].caption, c.caption);
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(ui.reports.empty());
    // LoadListFile empties the open list when a file turns out to be broken; a comparison must
    // keep it.
    ExpectOpenListUntouched();
  }
}

TEST_F(CompareListsCommandTest, SizesBeyondWhat64BitsHoldAreAnErrorNotAReport) {
  // Each size fits by itself: INT64_MAX / 2 + 1 is 2^62. Two of them make 2^63, one more than
  // INT64_MAX, so the sum has to be checked before it overflows.
  state.entries.AppendEntry(DiffSampleRow("huge1.bin", "0CC175B9C0F1B6A831C399E269772661", INT64_MAX / 2 + 1));
  state.entries.AppendEntry(DiffSampleRow("huge2.bin", "92EB5FFEE6AE2FEC3AD71C777531578F", INT64_MAX / 2 + 1));
  port.dialogPaths.push_back(WriteList("old.xml", kOlderRelease));
  CompareListsCommand(state, port);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "要下载的文件大小相加超出了可以表示的范围，当前列表中有错误的大小。");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Error);
  EXPECT_TRUE(port.reports.empty());
}

TEST_F(CompareListsCommandTest, RefusedWhileAJobRunsAndNothingOnCancel) {
  state.RunningJob = Job::Processing;
  port.dialogPaths.push_back(WriteList("old.xml", kOlderRelease));
  CompareListsCommand(state, port);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, kBusyMessage);
  EXPECT_EQ(port.messages[0].caption, kBusyCaption);
  // The refusal comes before the file dialog, so the queued path stays unused.
  EXPECT_TRUE(port.openRequests.empty());
  EXPECT_TRUE(port.reports.empty());

  state.RunningJob = Job::None;
  port.messages.clear();
  // Assigned rather than appended: old.xml is still queued from the refused run and would be taken
  // first. The one open request counted below is from this second run.
  port.dialogPaths = {""};
  CompareListsCommand(state, port);
  EXPECT_EQ(port.openRequests.size(), 1u);
  EXPECT_TRUE(port.messages.empty());
  EXPECT_TRUE(port.reports.empty());
  ExpectOpenListUntouched();
}

}  // namespace
}  // namespace tarvelo
