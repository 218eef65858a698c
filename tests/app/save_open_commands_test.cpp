/*
 * Runs the save and open commands against a fake port: a test queues dialog paths and answers,
 * calls a command, then checks messages, status texts, the bytes on disk and the AppState.
 * SaveListCommand and SaveListAsCommand settle the target and ask before overwriting, while
 * SaveListFile writes a known target; OpenListCommand and LoadListFile divide opening in the same
 * way. CurrentListPath and the modified mark link the two sides: a load that succeeds sets the
 * path, a later plain save writes back to it, and a successful write clears the mark.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/open_list_command.h"
#include "app/save_list_command.h"
#include "common/file_system.h"
#include "listfile/csv_list.h"
#include "listfile/json_list.h"
#include "listfile/list_formats.h"
#include "listfile/xml_list.h"
#include "tests/fake_ui_port.h"
#include "tests/list_samples.h"
#include "tests/test_files.h"
#include "tests/unsaved_edit.h"

namespace tarvelo {
namespace {

using testing::FakeUiPort;
using testing::kEmptyJson;
using testing::kEmptyXml;
using testing::kTwoRowJson;
using testing::kTwoRowXml;
using testing::ReadBytes;
using testing::TempFolder;

constexpr char kBrokenXml[] = "此XML文件格式不支持或结构已损坏。";
constexpr char kBrokenJson[] = "此JSON文件格式不支持或结构已损坏。";

// The text kind is offered here although picking it writes no file: it opens the text export
// window instead.
constexpr char kSaveFilter[] = "XML文件|*.xml|文本文档|*.txt|JSON文件|*.json|CSV文件|*.csv";
// Text and CSV files can be reached only through the last entry, and LoadListFile then refuses
// them by extension.
constexpr char kOpenFilter[] =
    "所有支持的文件格式(*.xml;*.json)|*.xml;*.json|可扩展标记语言文件(*.xml)|*.xml|JSON文件|*.json|所有文件(*.*)|*.*";

class SaveOpenCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.entries.AppendEntry(FileEntry{"bin\\a.dll", "EC0405C5AEF93E771CD80E0DB180B88B", 3, "3 B"});
    state.entries.AppendEntry(FileEntry{"说明.txt", "D41D8CD98F00B204E9800998ECF8427E", 0, "0 B"});
  }

  // Looks for a question with exactly this text. A finished save leaves its own message behind, so
  // a test that expects no question cannot simply require an empty message list.
  bool Asked(std::string_view text) const {
    return std::any_of(port.messages.begin(), port.messages.end(),
                       [text](const testing::RecordedMessage& m) { return m.question && m.text == text; });
  }

  TempFolder temp;
  AppState state;
  FakeUiPort port;
};

TEST_F(SaveOpenCommandsTest, SaveWithoutAFileAsksTheDialogWithTheListsDefaults) {
  port.SetStatusText("处理完成，列表共有2条数据。");
  // An empty path is how the fake dialog reports a cancel.
  port.dialogPaths.push_back("");
  SaveListCommand(state, port);

  ASSERT_EQ(port.saveRequests.size(), 1u);
  const SaveDialogRequest& request = port.saveRequests[0];
  EXPECT_EQ(request.owner, WindowId::Main);
  EXPECT_EQ(request.initialFolder, GetExecutableFolder());
  EXPECT_EQ(request.title, "保存文件");
  EXPECT_EQ(request.defaultName, "UpdateListData.xml");
  EXPECT_EQ(request.filter, kSaveFilter);
  EXPECT_EQ(request.filterIndex, 1);
  EXPECT_EQ(request.keepFolder, false);
  // A cancel asks nothing, writes nothing and only clears the status text.
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(port.statusText, "");
}

TEST_F(SaveOpenCommandsTest, SaveChoosesTheWriterByTheExtension) {
  const struct {
    const char* name;
    const char* startsWith;  // nullptr: nothing is written
  } cases[] = {
      {"list.xml", "<?xml"},
      {"LIST.XML", "<?xml"},
      {"list.Json", "{"},
      {"list.csv", "\"bin\\a.dll\""},
      {"list.txt", nullptr},
      {"list.dat", nullptr},
      {"list", nullptr},
      {"list.", nullptr},
  };
  for (const auto& c : cases) {
    AppState run;
    run.entries = state.entries;
    // Without an unsaved edit the mark would be clear from the start, and the cases that write
    // nothing could not show that they leave it set.
    testing::MakeUnsavedEdit(run);
    FakeUiPort saving;
    std::string target = temp.Path(c.name);
    saving.dialogPaths.push_back(target);
    SaveListCommand(run, saving);

    if (c.startsWith) {
      // rfind with position 0 can match only at the very start, so this is a prefix test.
      EXPECT_EQ(ReadBytes(target).rfind(c.startsWith, 0), 0u) << c.name;
      EXPECT_FALSE(run.ListModified()) << c.name;
    } else {
      EXPECT_FALSE(PathExists(target)) << c.name;
      EXPECT_TRUE(run.ListModified()) << c.name;
    }
    // The comparison is with the whole vector, so a second window, or a different one, would fail
    // it too.
    bool exportOpened = saving.openedWindows == std::vector<WindowId>{WindowId::TextExport};
    EXPECT_EQ(exportOpened, std::string_view(c.name) == "list.txt") << c.name;
    EXPECT_EQ(saving.statusText, "") << c.name;
    EXPECT_EQ(run.CurrentListPath, "") << "saving never gives the list a file";
    // Where file names ignore case, list.xml and LIST.XML are one file; left in place, the first
    // would make the second case ask about overwriting. Removing a file that was never written is
    // no error.
    std::filesystem::remove(testing::PathFromUtf8(target));
  }
}

TEST_F(SaveOpenCommandsTest, SaveWritesBackToTheListsOwnFileWithoutDialogOrQuestion) {
  std::string own = temp.Write("own.xml", "old");
  // A list that has a file is saved there directly, so no dialog path is queued.
  state.CurrentListPath = own;
  SaveListCommand(state, port);
  EXPECT_TRUE(port.saveRequests.empty());
  EXPECT_FALSE(Asked("文件" + own + "已存在，是否覆盖？"));
  EXPECT_EQ(ReadBytes(own).rfind("<?xml", 0), 0u);
}

TEST_F(SaveOpenCommandsTest, SaveOntoAnotherExistingFileAsksFirst) {
  std::string other = temp.Write("other.xml", "keep me");
  // The first round is a plain save of a list without a file, the second a Save As of a list that
  // has one. Both must reach the dialog and then the question.
  for (const std::string& listPath : {std::string(), temp.Path("own.xml")}) {
    state.CurrentListPath = listPath;
    // Without this flag the second round would write straight to own.xml and never show the
    // dialog.
    state.SaveAsRequested = !listPath.empty();  // Save As when the list has a file
    // The port serves both rounds, so the first round's question has to go before the count of one
    // can hold again.
    port.messages.clear();
    port.SetStatusText("unchanged");
    port.dialogPaths.push_back(other);
    port.answers.push_back(false);
    SaveListCommand(state, port);

    ASSERT_EQ(port.messages.size(), 1u) << listPath;
    EXPECT_EQ(port.messages[0].text, "文件" + other + "已存在，是否覆盖？");
    EXPECT_EQ(port.messages[0].caption, "覆盖文件");
    EXPECT_EQ(port.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(port.messages[0].owner, WindowId::Main);
    EXPECT_EQ(ReadBytes(other), "keep me");
    // Answering No leaves the status text as it was, unlike cancelling the dialog, which clears
    // it.
    EXPECT_EQ(port.statusText, "unchanged");
    // The flag must drop on a refusal as well, or the next plain save would be taken for a Save
    // As.
    EXPECT_FALSE(state.SaveAsRequested);
  }

  // The list still has own.xml as its file from the second round, so other.xml can be written only
  // if Save As goes through the dialog.
  port.dialogPaths.push_back(other);
  port.answers.push_back(true);
  SaveListAsCommand(state, port);
  EXPECT_EQ(ReadBytes(other).rfind("<?xml", 0), 0u);
  EXPECT_FALSE(state.SaveAsRequested);
}

TEST_F(SaveOpenCommandsTest, SaveAsOntoTheListsOwnFileAsksNothing) {
  std::string own = temp.Write("Own.xml", "old");
  state.CurrentListPath = own;
  std::string chosen = own;
#ifdef _WIN32
  // On Windows the chosen path differs from the list's own in ASCII case alone, so the two must be
  // compared without regard to case for the question to stay away.
  std::transform(chosen.begin(), chosen.end(), chosen.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
#endif
  port.dialogPaths.push_back(chosen);
  SaveListAsCommand(state, port);
  // The dialog did appear, so the missing question comes from recognising the path and not from
  // skipping the dialog.
  EXPECT_EQ(port.saveRequests.size(), 1u);
  EXPECT_FALSE(Asked("文件" + chosen + "已存在，是否覆盖？"));
  EXPECT_EQ(ReadBytes(own).rfind("<?xml", 0), 0u);
  EXPECT_FALSE(state.SaveAsRequested);
}

TEST_F(SaveOpenCommandsTest, OpenWithChangesAnsweredNoChangesNothing) {
  testing::MakeUnsavedEdit(state);
  state.CurrentListPath = "C:\\lists\\a.xml";
  port.SetStatusText("kept");
  // No answer is queued, and the fake port then answers No. The command has to return before the
  // dialog and before it touches the path, rows or status.
  OpenListCommand(state, port);

  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "打开列表之前请确认已经保存了当前列表，继续打开吗？");
  EXPECT_EQ(port.messages[0].caption, "打开文件");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Warning);
  EXPECT_TRUE(port.openRequests.empty());
  EXPECT_TRUE(state.ListModified());
  EXPECT_EQ(state.CurrentListPath, "C:\\lists\\a.xml");
  EXPECT_EQ(state.entries.RowCount(), 2);
  EXPECT_EQ(port.statusText, "kept");
}

TEST_F(SaveOpenCommandsTest, OpenCancelledKeepsTheRowsButForgetsTheFile) {
  testing::MakeUnsavedEdit(state);
  state.CurrentListPath = "C:\\lists\\a.xml";
  // Yes passes the warning about unsaved changes; the empty path after it cancels the dialog.
  port.answers.push_back(true);
  port.dialogPaths.push_back("");
  OpenListCommand(state, port);

  ASSERT_EQ(port.openRequests.size(), 1u);
  const OpenDialogRequest& request = port.openRequests[0];
  EXPECT_EQ(request.owner, WindowId::Main);
  EXPECT_EQ(request.initialFolder, GetExecutableFolder());
  EXPECT_EQ(request.title, "打开文件");
  EXPECT_EQ(request.filter, kOpenFilter);
  // The setting is optional here, and unset is not the same as set to false, so the test asks
  // whether it has a value.
  EXPECT_FALSE(request.keepFolder.has_value());
  EXPECT_EQ(state.entries.RowCount(), 2);
  // The path is dropped even though nothing was opened, so the next plain save asks for a target
  // instead of writing to a.xml.
  EXPECT_EQ(state.CurrentListPath, "");
  // The rows that were not saved still are not: closing must still ask.
  EXPECT_TRUE(state.ListModified());
  EXPECT_EQ(port.statusText, "打开文件。");
}

TEST_F(SaveOpenCommandsTest, OpenReadsASavedListBackByItsExtension) {
  for (const char* name : {"LIST.XML", "list.Json"}) {
    std::string path = temp.Path(name);
    AppState saved;
    saved.entries = state.entries;
    FakeUiPort saving;
    saving.dialogPaths.push_back(path);
    SaveListCommand(saved, saving);

    AppState opened;
    // A row appended this way does not count as an unsaved edit. If it did, the command would ask,
    // get the default No and never open the file.
    opened.entries.AppendEntry(FileEntry{"stale", "", 1, "1 B"});
    FakeUiPort opening;
    opening.dialogPaths.push_back(path);
    OpenListCommand(opened, opening);
    // Two rows and not three: opening replaces the stale row instead of adding to it.
    ASSERT_EQ(opened.entries.RowCount(), 2) << name;
    EXPECT_EQ(opened.entries.Rows()[1].FileName, "说明.txt") << name;
    EXPECT_EQ(opened.entries.Rows()[0].Size, 3) << name;
    EXPECT_EQ(opened.CurrentListPath, path) << name;
    EXPECT_FALSE(opened.ListModified()) << name;
  }
}

TEST_F(SaveOpenCommandsTest, LoadRefusesOtherKindsAndLeavesAnEmptyList) {
  // CSV can be saved but not opened. In a.b/list the dot belongs to the folder, so the file has no
  // extension and gets the general message.
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"list.txt", "暂不支持打开文本文档格式列表。"},
      {"list.TXT", "暂不支持打开文本文档格式列表。"},
      {"list.csv", "不支持此类型格式。"},
      {"list", "不支持此类型格式。"},
      {"a.b/list", "不支持此类型格式。"},
  };
  for (const auto& c : cases) {
    AppState run;
    // The list starts with two rows, so a count of zero afterwards shows that the load emptied it
    // before refusing the file.
    run.entries = state.entries;
    FakeUiPort loading;
    // The file exists and has contents, so the refusal can only come from its name.
    std::string path = temp.Write(c.name, "\"bin\\a.dll\",\"\",\"0\"");
    LoadListFile(run, loading, path);
    EXPECT_EQ(run.entries.RowCount(), 0) << c.name;
    ASSERT_EQ(loading.messages.size(), 1u) << c.name;
    EXPECT_EQ(loading.messages[0].text, c.message);
    EXPECT_EQ(loading.messages[0].caption, "错误");
    EXPECT_EQ(loading.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(loading.messages[0].owner, WindowId::Main);
    EXPECT_EQ(run.CurrentListPath, "");
  }
}

// The save and the load of each format, once the target is known.
class XmlListCommandTest : public ::testing::Test {
 protected:
  TempFolder folder;
  FakeUiPort ui;
  AppState state;
};

TEST_F(XmlListCommandTest, WriteReportsSuccessAndClearsModified) {
  state.entries = testing::TwoRowList();
  // The edit sets the modified mark but leaves the rows alone: the bytes written still equal the
  // two-row sample.
  testing::MakeUnsavedEdit(state);
  std::string path = folder.Path("list.xml");
  SaveListFile(state, ui, path);
  EXPECT_EQ(testing::ReadBytes(path), kTwoRowXml);
  EXPECT_FALSE(state.ListModified());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "保存成功！\r\n" + path);
  EXPECT_EQ(ui.messages[0].caption, "提示");
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Information);
  // Each row sets one status text and pumps once, which is where the user can act while a save is
  // under way.
  EXPECT_EQ(ui.statusHistory,
            (std::vector<std::string>{"正在处理:bin\\app.exe", "正在处理:docs\\Tom & Jerry's.txt"}));
  EXPECT_EQ(ui.pumpCount, 2);
  EXPECT_TRUE(state.CurrentListPath.empty());
}

TEST_F(XmlListCommandTest, FailedWriteKeepsTheOldFile) {
  std::string path = folder.Write("list.xml", "old contents");
  // The byte 0xFF never occurs in UTF-8, so the row cannot be written. The target may be replaced
  // only once the whole output is known to be good, or the old contents would be lost.
  state.entries.AppendEntry({"bad\xFF", "", 0, ""});
  testing::MakeUnsavedEdit(state);
  SaveListFile(state, ui, path);
  EXPECT_EQ(testing::ReadBytes(path), "old contents");
  // A failed save must keep the mark, since the edit exists nowhere but in memory.
  EXPECT_TRUE(state.ListModified());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "保存失败！\r\n" + path);
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);

  std::string missingFolder = folder.Path("missing/list.xml");
  SaveListFile(state, ui, missingFolder);
  EXPECT_EQ(ui.messages.back().text, "保存失败！\r\n" + missingFolder);
}

TEST_F(XmlListCommandTest, RowsDeletedDuringTheWriteAreSkipped) {
  state.entries = testing::TwoRowList();
  // The action runs in the first pump, when app.exe is already taken and the second row is not.
  // The writer must therefore check the row count again after each pump rather than trust the one
  // it started with.
  ui.duringPump.push_back([this] { state.entries.DeleteAllRows(); });
  std::string path = folder.Path("list.xml");
  SaveListFile(state, ui, path);
  std::vector<FileEntry> rows;
  // What was written has to parse as a complete list, with its closing tags, although the rows ran
  // out early.
  ASSERT_EQ(ParseXmlList(testing::ReadBytes(path), rows), ListParse::UpdateList);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].FileName, "bin\\app.exe");
}

TEST_F(XmlListCommandTest, ClosingDuringTheWriteWritesNothing) {
  state.entries = testing::TwoRowList();
  ui.closing = true;
  std::string path = folder.Path("list.xml");
  SaveListFile(state, ui, path);
  EXPECT_FALSE(PathExists(path));
  EXPECT_TRUE(ui.messages.empty());
  // The first pump reports the closing and the save stops there, before any file or message box
  // appears.
  EXPECT_EQ(ui.pumpCount, 1);
}

TEST_F(XmlListCommandTest, ReadAppendsRowsAndSetsTheListPath) {
  std::string path = folder.Write("list.xml", kTwoRowXml);
  LoadListFile(state, ui, path);
  ASSERT_EQ(state.entries.RowCount(), 2);
  EXPECT_EQ(state.entries.CellText(1, kColumnFileName), "docs\\Tom & Jerry's.txt");
  EXPECT_EQ(state.entries.CellText(0, kColumnSizeText), "1.50 KB");
  // The size is kept as a number beside its text: 1536 / 1024 = 1.5, shown as 1.50 KB.
  EXPECT_EQ(state.entries.NumericValue(0), 1536);
  EXPECT_EQ(state.CurrentListPath, path);
  // Each row reports its place in the total, and the final count follows without a pump of its
  // own: three texts, two pumps.
  EXPECT_EQ(ui.statusHistory,
            (std::vector<std::string>{"正在加载数据(1/2)", "正在加载数据(2/2)", "共有2条记录。"}));
  EXPECT_EQ(ui.pumpCount, 2);
  EXPECT_EQ(ui.autoFitCount, 1);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(XmlListCommandTest, ReadingTheEmptyListSetsThePath) {
  // A list without rows is a valid document and becomes the current list, whereas a file of zero
  // bytes is reported as broken.
  std::string path = folder.Write("empty.xml", kEmptyXml);
  LoadListFile(state, ui, path);
  EXPECT_EQ(state.entries.RowCount(), 0);
  EXPECT_EQ(ui.statusText, "共有0条记录。");
  EXPECT_EQ(state.CurrentListPath, path);
}

// Only a pipeline refuses a document with another root; the tool opens it as it always has.
TEST_F(XmlListCommandTest, OtherDocumentsStillOpenInTheTool) {
  std::string path = folder.Write("other.xml", "<Root><Item FileName=\"a.txt\" Size=\"3\"/></Root>");
  std::vector<FileEntry> rows;
  // ReadListRows returns an error on refusal and nothing on success. The mode passed here makes
  // the root element matter, and a refused document leaves the rows untouched.
  std::optional<ListReadError> refused = ReadListRows(path, rows, ListDocuments::UpdateListsOnly);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->failure, ListReadFailure::NotAList);
  EXPECT_TRUE(rows.empty());

  // The same file opens through LoadListFile, which takes the item's attributes whatever the root
  // is called.
  LoadListFile(state, ui, path);
  EXPECT_TRUE(ui.messages.empty());
  ASSERT_EQ(state.entries.RowCount(), 1);
  EXPECT_EQ(state.entries.CellText(0, kColumnFileName), "a.txt");
  EXPECT_EQ(state.CurrentListPath, path);
}

TEST_F(XmlListCommandTest, BrokenFilesAddNoRowsAndKeepThePath) {
  // A marker value lets the test tell a path left alone from one that was cleared.
  state.CurrentListPath = "before";
  // Mismatched tags, a file of zero bytes and a file that does not exist all lead to the same
  // message.
  for (const std::string& path : {folder.Write("mismatch.xml", "<L><P></Q></L>"),
                                  folder.Write("empty.xml", ""), folder.Path("missing.xml")}) {
    // A new port per file keeps the message count at one. The state is shared, so a row added by
    // one file would still show for the next.
    ui = FakeUiPort();
    LoadListFile(state, ui, path);
    EXPECT_EQ(state.entries.RowCount(), 0) << path;
    EXPECT_EQ(state.CurrentListPath, "before") << path;
    ASSERT_EQ(ui.messages.size(), 1u) << path;
    EXPECT_EQ(ui.messages[0].text, kBrokenXml);
    EXPECT_EQ(ui.messages[0].caption, "打开终止");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(ui.messages[0].owner, WindowId::Main);
  }
}

// Mirrors the XML fixture; in these tests the extension of the path is what makes SaveListFile and
// LoadListFile use JSON.
class JsonListCommandTest : public ::testing::Test {
 protected:
  TempFolder folder;
  FakeUiPort ui;
  AppState state;
};

TEST_F(JsonListCommandTest, WriteReportsSuccessAndClearsModified) {
  state.entries = testing::TwoRowList();
  testing::MakeUnsavedEdit(state);
  std::string path = folder.Path("list.json");
  SaveListFile(state, ui, path);
  EXPECT_EQ(testing::ReadBytes(path), kTwoRowJson);
  EXPECT_FALSE(state.ListModified());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "保存成功！\r\n" + path);
  EXPECT_EQ(ui.messages[0].caption, "提示");
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(ui.statusHistory,
            (std::vector<std::string>{"正在处理:bin\\app.exe", "正在处理:docs\\Tom & Jerry's.txt"}));
  EXPECT_EQ(ui.pumpCount, 2);
}

TEST_F(JsonListCommandTest, FailedWriteKeepsTheOldFile) {
  std::string path = folder.Write("list.json", "old contents");
  // As with XML, a byte that is not UTF-8 makes the write fail before the old file is touched.
  state.entries.AppendEntry({"bad\xFF", "", 0, ""});
  testing::MakeUnsavedEdit(state);
  SaveListFile(state, ui, path);
  EXPECT_EQ(testing::ReadBytes(path), "old contents");
  EXPECT_TRUE(state.ListModified());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "保存失败！\r\n" + path);
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
}

TEST_F(JsonListCommandTest, RowsDeletedDuringTheWriteStillGiveValidJson) {
  state.entries = testing::TwoRowList();
  state.entries.AppendEntry({"third", "", 3, ""});
  // This empty action uses up the first pump, so the deletion falls in the second, after two rows
  // are written and before the third is reached.
  ui.duringPump.push_back([] {});
  ui.duringPump.push_back([this] { state.entries.DeleteRow(2); });
  std::string path = folder.Path("list.json");
  SaveListFile(state, ui, path);
  std::vector<FileEntry> rows;
  ASSERT_EQ(ParseJsonList(testing::ReadBytes(path), rows), ListParse::UpdateList);
  EXPECT_EQ(rows.size(), 2u);
  // JSON allows no comma after the last item. A comma written in advance for the third row would
  // remain when that row vanished, so the bytes must equal those of a plain two-row list.
  EXPECT_EQ(testing::ReadBytes(path), kTwoRowJson);
}

TEST_F(JsonListCommandTest, ReadAppendsRowsAndSetsTheListPath) {
  std::string path = folder.Write("list.json", kTwoRowJson);
  LoadListFile(state, ui, path);
  ASSERT_EQ(state.entries.RowCount(), 2);
  EXPECT_EQ(state.entries.CellText(0, kColumnFileName), "bin\\app.exe");
  EXPECT_EQ(state.entries.CellText(1, kColumnMD5), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(state.entries.CellText(0, kColumnSizeText), "1.50 KB");
  EXPECT_EQ(state.entries.NumericValue(0), 1536);
  EXPECT_EQ(state.CurrentListPath, path);
  EXPECT_EQ(ui.statusHistory,
            (std::vector<std::string>{"正在加载数据(1/2)", "正在加载数据(2/2)", "共有2条记录。"}));
  EXPECT_EQ(ui.autoFitCount, 1);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(JsonListCommandTest, ReadingTheEmptyListSetsThePath) {
  // The sample without rows is accepted and its path kept, in contrast to the zero-byte file among
  // the broken ones.
  std::string path = folder.Write("empty.json", kEmptyJson);
  LoadListFile(state, ui, path);
  EXPECT_EQ(state.entries.RowCount(), 0);
  EXPECT_EQ(ui.statusText, "共有0条记录。");
  EXPECT_EQ(state.CurrentListPath, path);
}

// Only a pipeline refuses a document without "data"; the tool opens it as no rows.
TEST_F(JsonListCommandTest, OtherDocumentsStillOpenInTheTool) {
  std::string path = folder.Write("package.json", R"({"name":"app","version":"1.0.0"})");
  std::vector<FileEntry> rows;
  // In this mode valid JSON is not enough: an object without the expected key is refused as not
  // being a list.
  std::optional<ListReadError> refused = ReadListRows(path, rows, ListDocuments::UpdateListsOnly);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->failure, ListReadFailure::NotAList);

  LoadListFile(state, ui, path);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(state.entries.RowCount(), 0);
  EXPECT_EQ(ui.statusText, "共有0条记录。");
  EXPECT_EQ(state.CurrentListPath, path);
}

TEST_F(JsonListCommandTest, BrokenFilesAddNoRowsAndKeepThePath) {
  state.CurrentListPath = "before";
  // In latin1.json the byte 0xE9 would have to begin a three-byte UTF-8 sequence, but a quote
  // follows it, so the text is not valid UTF-8 and the whole file is refused.
  for (const std::string& path :
       {folder.Write("open.json", "{\"data\":["), folder.Write("empty.json", ""),
        folder.Write("latin1.json", "{\"data\":[{\"file_name\":\"caf\xE9\"}]}"), folder.Path("missing.json")}) {
    ui = FakeUiPort();
    LoadListFile(state, ui, path);
    EXPECT_EQ(state.entries.RowCount(), 0) << path;
    EXPECT_EQ(state.CurrentListPath, "before") << path;
    ASSERT_EQ(ui.messages.size(), 1u) << path;
    EXPECT_EQ(ui.messages[0].text, kBrokenJson);
    EXPECT_EQ(ui.messages[0].caption, "打开终止");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
  }
}

TEST(CsvListCommandTest, CharactersGbkCannotHoldFailTheSave) {
  testing::TempFolder folder;
  testing::FakeUiPort ui;
  AppState state;
  // These four bytes are the UTF-8 form of U+1F600, an emoji for which GBK has no code.
  state.entries.AppendEntry({"\xF0\x9F\x98\x80.txt", "", 0, ""});
  testing::MakeUnsavedEdit(state);
  // The formatter returns no value instead of a text with a substitute character, and this is what
  // lets the save fail with the old file intact.
  EXPECT_FALSE(FormatCsvList(state.entries).has_value());
  std::string path = folder.Write("list.csv", "old");
  SaveListFile(state, ui, path);
  EXPECT_EQ(testing::ReadBytes(path), "old");
  EXPECT_TRUE(state.ListModified());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "保存失败！\r\n" + path);
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
}

TEST(CsvListCommandTest, SaveWritesWithoutStatusOrPumps) {
  testing::TempFolder folder;
  testing::FakeUiPort ui;
  AppState state;
  // The edit sets the mark without leaving a row, so the list is still empty when it is saved.
  testing::MakeUnsavedEdit(state);
  // An old file in the way tells "written empty" from "not written".
  std::string path = folder.Write("empty.csv", "old rows");
  SaveListFile(state, ui, path);
  // CSV has no header line, so a list without rows becomes a file of zero bytes and still counts
  // as a successful save.
  EXPECT_EQ(testing::ReadBytes(path), "");
  EXPECT_FALSE(state.ListModified());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "保存成功！\r\n" + path);
  EXPECT_EQ(ui.messages[0].caption, "提示");
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(ui.pumpCount, 0);
  EXPECT_TRUE(ui.statusHistory.empty());
}

}  // namespace
}  // namespace tarvelo
