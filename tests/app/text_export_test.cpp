/*
 * Runs ExportTextCommand against a scripted UI and compares the saved file byte for byte, along
 * with the messages, dialogs and progress the command gives. A test fills an AppState through
 * AddRows and queues what will happen before the call: dialogPaths holds the save dialog's answer,
 * where an empty string is a cancel, and duringPump holds code to run while the export is under
 * way. The port keeps what the command asked for, so the checks follow the call. Where one port is
 * passed twice, it also takes the progress and status reports.
 */
#include "app/text_export.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "tests/fake_ui_port.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::FakeUiPort;
using testing::ReadBytes;
using testing::TempFolder;

struct Row {
  std::string name;
  // The defaults here and on the size let a test that needs only names write {"a"} for a row.
  std::string md5 = {};
  int64_t size = 0;
};

// Appends in the order given, which is also the order of the lines in the file. SizeText gets a
// text that no expected output holds, so an export that took the display text for [SIZE] instead
// of the number would fail.
void AddRows(AppState& state, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    FileEntry entry;
    entry.FileName = row.name;
    entry.MD5 = row.md5;
    entry.Size = row.size;
    entry.SizeText = "never exported";
    state.entries.AppendEntry(entry);
  }
}

const std::vector<Row> kExampleRows = {
    {"app.exe", "0123456789ABCDEF0123456789ABCDEF", 1536},
    {"data\\cfg.ini", "FEDCBA9876543210FEDCBA9876543210", 20},
};

struct ExportCase {
  const char* name;
  std::string lineTemplate;
  std::vector<Row> rows;
  std::string bytes;  // the file, GBK
};

class ExportFileTest : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ExportFileTest, WritesTheLinesByteForByte) {
  const ExportCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.Path("out.txt");
  AppState state;
  AddRows(state, c.rows);
  FakeUiPort port;
  port.dialogPaths.push_back(path);
  ExportTextCommand(state, port, c.lineTemplate, port);
  EXPECT_EQ(ReadBytes(path), c.bytes);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "保存成功！\r\n" + path);
  EXPECT_EQ(port.messages[0].caption, "提示");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(port.messages[0].owner, WindowId::TextExport);
  EXPECT_EQ(state.RunningJob, Job::None);
  // Neither AppendEntry, which filled the list, nor the export, which only reads it, may mark the
  // list as edited.
  EXPECT_FALSE(state.ListModified());
}

// Lines are joined with CRLF and none follows the last, so an empty list gives an empty file,
// still with the success message. Placeholders match in any letter case. Text taken from a row is
// not searched again: an MD5 of "[FILE_NAME]" comes out as it is. Names are UTF-8 in the list and
// GBK in the file, so 数据 becomes the four bytes CA FD BE DD. The lambda turns each case's name
// into part of the test's name, which gtest needs to be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportFileTest,
    ::testing::Values(
        ExportCase{"WorkedExample", "[MD5]|[SIZE]|[FILE_NAME]", kExampleRows,
                   "0123456789ABCDEF0123456789ABCDEF|1536|app.exe\r\n"
                   "FEDCBA9876543210FEDCBA9876543210|20|data\\cfg.ini"},
        ExportCase{"LowerCaseTemplate", "[file_name] = [size]", kExampleRows,
                   "app.exe = 1536\r\ndata\\cfg.ini = 20"},
        ExportCase{"NameHoldingPlaceholders", "[FILE_NAME]", {{"x[md5]y[Size].txt", "ABC", 7}}, "x[md5]y[Size].txt"},
        ExportCase{"ValuesHoldingPlaceholders", "[MD5] [FILE_NAME] [SIZE]", {{"a[SIZE].txt", "[FILE_NAME]", 3}},
                   "[FILE_NAME] a[SIZE].txt 3"},
        ExportCase{"NegativeSize", "[SIZE]", {{"a", "", -5}}, "-5"},
        ExportCase{"RepeatedPlaceholder", "[SIZE]/[Size]", {{"a", "", 3}}, "3/3"},
        ExportCase{"NoPlaceholder", "x", {{"a"}, {"b"}, {"c"}}, "x\r\nx\r\nx"},
        ExportCase{"EmptyList", "[MD5]", {}, ""},
        ExportCase{"GbkBytes", "[FILE_NAME]", {{"数据\\文件.txt"}},
                   "\xCA\xFD\xBE\xDD\\\xCE\xC4\xBC\xFE.txt"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ExportTextCommandTest, WorkedExampleIs95Bytes) {
  TempFolder folder;
  AppState state;
  AddRows(state, kExampleRows);
  FakeUiPort port;
  port.dialogPaths.push_back(folder.Path("list.txt"));
  ExportTextCommand(state, port, "[MD5]|[SIZE]|[FILE_NAME]", port);
  EXPECT_EQ(ReadBytes(folder.Path("list.txt")).size(), 95u);
}

TEST(ExportTextCommandTest, AsksForTheFileAfterTheLines) {
  AppState state;
  AddRows(state, kExampleRows);
  FakeUiPort port;
  std::vector<size_t> dialogsAtPump;
  // One callback for each row's pump; each notes how many save dialogs were opened by then. Two
  // zeros mean both rows were done before the first dialog.
  for (int i = 0; i < 2; ++i) port.duringPump.push_back([&] { dialogsAtPump.push_back(port.saveRequests.size()); });
  port.dialogPaths.push_back("");
  ExportTextCommand(state, port, "[MD5]", port);
  EXPECT_EQ(dialogsAtPump, (std::vector<size_t>{0, 0}));
  ASSERT_EQ(port.saveRequests.size(), 1u);
  const SaveDialogRequest& request = port.saveRequests[0];
  EXPECT_EQ(request.owner, WindowId::TextExport);
  EXPECT_EQ(request.initialFolder, GetExecutableFolder());
  EXPECT_EQ(request.title, "保存文件");
  EXPECT_FALSE(request.defaultName.has_value());
  EXPECT_EQ(request.filter, "文本文档|*.txt");
  EXPECT_FALSE(request.filterIndex.has_value());
  EXPECT_EQ(request.keepFolder, false);
}

TEST(ExportTextCommandTest, CancelReportsFailureAndWritesNothing) {
  TempFolder folder;
  AppState state;
  AddRows(state, kExampleRows);
  FakeUiPort port;
  port.dialogPaths.push_back("");
  ExportTextCommand(state, port, "[MD5]", port);
  ASSERT_EQ(port.messages.size(), 1u);
  // The message has the same form as for a failed write, with the path after the line break; a
  // cancel has no path, so it ends there.
  EXPECT_EQ(port.messages[0].text, "保存失败！\r\n");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(port.messages[0].caption, "提示");
  EXPECT_EQ(port.messages[0].owner, WindowId::TextExport);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  EXPECT_EQ(state.RunningJob, Job::None);
}

TEST(ExportTextCommandTest, ReplacesAnExistingFile) {
  TempFolder folder;
  // The old 28 bytes must be longer than the new one, or a file overwritten without being cut
  // short would go unnoticed.
  const std::string path = folder.Write("out.txt", "old contents that are longer");
  AppState state;
  AddRows(state, {{"a"}});
  FakeUiPort port;
  port.dialogPaths.push_back(path);
  ExportTextCommand(state, port, "[FILE_NAME]", port);
  EXPECT_EQ(ReadBytes(path), "a");
  EXPECT_EQ(port.messages.at(0).text, "保存成功！\r\n" + path);
}

TEST(ExportTextCommandTest, UnwritablePathReportsFailure) {
  TempFolder folder;
  // The folder "missing" is not made beforehand, and the export is expected to fail rather than
  // create it.
  const std::string path = folder.Path("missing/out.txt");
  AppState state;
  AddRows(state, {{"a"}});
  FakeUiPort port;
  port.dialogPaths.push_back(path);
  ExportTextCommand(state, port, "[FILE_NAME]", port);
  EXPECT_EQ(port.messages.at(0).text, "保存失败！\r\n" + path);
  EXPECT_EQ(port.messages.at(0).icon, MessageIcon::Error);
}

// A name GBK cannot hold would become '?' in the file; the export names the row instead.
TEST(ExportTextCommandTest, CharacterOutsideGbkFailsTheWriteAndIsReported) {
  TempFolder folder;
  const std::string path = folder.Write("out.txt", "old");
  AppState state;
  // The first row converts and the second does not, so an export that wrote line by line would
  // have replaced "old" before it failed. The message counts rows from 1: index 1 is reported as
  // 第2项.
  AddRows(state, {{"ok.txt"}, {"smile\xF0\x9F\x98\x80.txt"}});
  FakeUiPort port;
  port.dialogPaths.push_back(path);
  ExportTextCommand(state, port, "[FILE_NAME]", port);
  EXPECT_EQ(ReadBytes(path), "old");
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text,
            "保存失败！\r\n" + path + "\r\n第2项含有GBK编码无法表示的字符：smile\xF0\x9F\x98\x80.txt");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Error);
}

TEST(ExportTextCommandTest, ShowsProgressAndHintPerRow) {
  AppState state;
  AddRows(state, {{"a"}, {"b"}, {"c"}});
  FakeUiPort port;
  testing::FakeWindowReport report(port);
  ExportTextCommand(state, port, "[FILE_NAME]", report);
  // Three rows give four reports: one before the first row, with an empty status, then one after
  // another for the rows. The pumps number three, one for each row.
  EXPECT_EQ(report.progressTexts, (std::vector<std::string>{"0/3", "1/3", "2/3", "3/3"}));
  EXPECT_EQ(report.statusTexts, (std::vector<std::string>{"", "a", "b", "c"}));
  EXPECT_EQ(port.pumpCount, 3);
  EXPECT_TRUE(port.statusHistory.empty());  // the main window's status bar is not used
}

TEST(ExportTextCommandTest, SecondStartAndCloseAreRefusedWhileRunning) {
  TempFolder folder;
  AppState state;
  AddRows(state, {{"a"}, {"b"}});
  FakeUiPort port;
  port.dialogPaths.push_back(folder.Path("out.txt"));
  // Starts as true so that the test fails if the callback never runs.
  bool closeAllowed = true;
  // This runs inside the first export, while its job is still marked as running. The nested call
  // must return without a dialog or a message; otherwise it would take the only queued path and
  // the counts below would be 2.
  port.duringPump.push_back([&] {
    ExportTextCommand(state, port, "second", port);
    closeAllowed = CanCloseTextExportWindow(state);
  });
  ExportTextCommand(state, port, "[FILE_NAME]", port);
  EXPECT_FALSE(closeAllowed);
  EXPECT_TRUE(CanCloseTextExportWindow(state));
  EXPECT_EQ(port.saveRequests.size(), 1u);
  EXPECT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(ReadBytes(folder.Path("out.txt")), "a\r\nb");
}

TEST(ExportTextCommandTest, TemplateIsReadOnce) {
  TempFolder folder;
  AppState state;
  AddRows(state, {{"a"}, {"b"}});
  FakeUiPort port;
  port.dialogPaths.push_back(folder.Path("out.txt"));
  std::string lineTemplate = "[FILE_NAME]";
  // Changes the caller's string during the first row's pump. An export that looked at it again for
  // row b would write "edited" as the second line.
  port.duringPump.push_back([&] { lineTemplate = "edited"; });
  ExportTextCommand(state, port, lineTemplate, port);
  EXPECT_EQ(ReadBytes(folder.Path("out.txt")), "a\r\nb");
}

TEST(ExportTextCommandTest, StopsWithoutDialogWhenTheProgramCloses) {
  AppState state;
  AddRows(state, {{"a"}});
  FakeUiPort port;
  // Set before the call, so the export is told to stop at its first pump. It then leaves without
  // asking or reporting, but must still release the job.
  port.closing = true;
  ExportTextCommand(state, port, "[FILE_NAME]", port);
  EXPECT_TRUE(port.saveRequests.empty());
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(state.RunningJob, Job::None);
}

}  // namespace
}  // namespace tarvelo
