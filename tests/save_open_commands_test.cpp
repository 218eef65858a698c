/*
 * Drives the save, save-as, open and load commands against a fake user interface and real files in
 * a temporary folder, with no dialog on screen. A test queues the paths the dialogs will return
 * and the answers to questions, runs a command on an AppState, then checks the recorded requests
 * and messages, the status text, the state and the bytes on disk. The queues have to be filled
 * before the command runs, because the command asks while it runs. An empty queued path stands for
 * a cancelled dialog.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/file_system.h"
#include "listfile/open_list_command.h"
#include "listfile/save_list_command.h"
#include "tests/fake_ui_port.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::FakeUiPort;
using testing::ReadBytes;
using testing::TempFolder;

// Label and pattern alternate, separated by bars, and the tests compare the whole string. The two
// filters differ on purpose: text and CSV can be saved from the dialog, but loading refuses both,
// so the open filter names only XML and JSON and reaches the rest through *.*.
constexpr char kSaveFilter[] = "XML文件|*.xml|文本文档|*.txt|JSON文件|*.json|CSV文件|*.csv";
constexpr char kOpenFilter[] =
    "所有支持的文件格式(*.xml;*.json)|*.xml;*.json|可扩展标记语言文件(*.xml)|*.xml|JSON文件|*.json|所有文件(*.*)|*.*";

// GoogleTest builds a new fixture for each test, so rows, queues and files don't carry over
// between tests. Tests that loop over cases mostly build their own AppState and port for the same
// reason.
class SaveOpenCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.entries.AppendEntry(FileEntry{"bin\\a.dll", "EC0405C5AEF93E771CD80E0DB180B88B", 3, "3 B"});
    state.entries.AppendEntry(FileEntry{"说明.txt", "D41D8CD98F00B204E9800998ECF8427E", 0, "0 B"});
  }

  // Matches the whole text and only messages recorded as questions, so a plain notice with the
  // same words doesn't count.
  bool Asked(std::string_view text) const {
    return std::any_of(port.messages.begin(), port.messages.end(),
                       [text](const testing::RecordedMessage& m) { return m.question && m.text == text; });
  }

  TempFolder temp;
  AppState state;
  FakeUiPort port;
};

TEST_F(SaveOpenCommandsTest, SaveWithoutAFileAsksTheDialogWithTheListsDefaults) {
  // A non-empty status text is needed here, or the check that a cancel clears it would prove
  // nothing.
  port.SetStatusText("处理完成，列表共有2条数据。");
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
    // Set so that both outcomes show: a written file must clear the flag, and a kind that writes
    // nothing must leave it.
    run.ListModified = true;
    FakeUiPort saving;
    std::string target = temp.Path(c.name);
    saving.dialogPaths.push_back(target);
    SaveListCommand(run, saving);

    if (c.startsWith) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test;
      // an empty file gives npos and fails.
      EXPECT_EQ(ReadBytes(target).rfind(c.startsWith, 0), 0u) << c.name;
      EXPECT_FALSE(run.ListModified) << c.name;
    } else {
      EXPECT_FALSE(PathExists(target)) << c.name;
      EXPECT_TRUE(run.ListModified) << c.name;
    }
    // True only when the text export window is the single window opened; none, or a second one,
    // gives false.
    bool exportOpened = saving.openedWindows == std::vector<WindowId>{WindowId::TextExport};
    EXPECT_EQ(exportOpened, std::string_view(c.name) == "list.txt") << c.name;
    EXPECT_EQ(saving.statusText, "") << c.name;
    EXPECT_EQ(run.CurrentListPath, "") << "saving never gives the list a file";
    // Where file names ignore case, list.xml left behind would be found again as LIST.XML, and
    // that case would meet the overwrite question with no answer queued. Removing a file that was
    // not written is no error.
    std::filesystem::remove(testing::PathFromUtf8(target));
  }
}

TEST_F(SaveOpenCommandsTest, SaveWritesBackToTheListsOwnFileWithoutDialogOrQuestion) {
  std::string own = temp.Write("own.xml", "old");
  state.CurrentListPath = own;
  SaveListCommand(state, port);
  EXPECT_TRUE(port.saveRequests.empty());
  // A missing question alone could mean nothing was saved, so the next check makes sure "old" was
  // replaced.
  EXPECT_FALSE(Asked("文件" + own + "已存在，是否覆盖？"));
  EXPECT_EQ(ReadBytes(own).rfind("<?xml", 0), 0u);
}

TEST_F(SaveOpenCommandsTest, SaveOntoAnotherExistingFileAsksFirst) {
  std::string other = temp.Write("other.xml", "keep me");
  // Two rounds: a list with no file, saved plainly, and a list whose file is own.xml, saved as
  // other.xml. Both must ask before touching other.xml.
  for (const std::string& listPath : {std::string(), temp.Path("own.xml")}) {
    state.CurrentListPath = listPath;
    // Without the flag the second round would write straight to own.xml and show no dialog.
    state.SaveAsRequested = !listPath.empty();  // Save As when the list has a file
    // Cleared so that the count below covers this round alone.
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
    EXPECT_EQ(port.statusText, "unchanged");
    // Declining must still drop the request, or the next plain save would show the dialog again.
    // Only the second round proves this, as the first starts with the flag off.
    EXPECT_FALSE(state.SaveAsRequested);
  }

  // The list still has own.xml as its file from the last round, so the dialog appears only because
  // Save As asks for it.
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
  // Own.xml becomes OWN.XML, which names the same file on Windows. Only a to z change, so the
  // bytes of a non-ASCII folder name in UTF-8 stay intact.
  std::transform(chosen.begin(), chosen.end(), chosen.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
#endif
  port.dialogPaths.push_back(chosen);
  SaveListAsCommand(state, port);
  EXPECT_EQ(port.saveRequests.size(), 1u);
  EXPECT_FALSE(Asked("文件" + chosen + "已存在，是否覆盖？"));
  EXPECT_EQ(ReadBytes(own).rfind("<?xml", 0), 0u);
  EXPECT_FALSE(state.SaveAsRequested);
}

TEST_F(SaveOpenCommandsTest, OpenWithChangesAnsweredNoChangesNothing) {
  state.ListModified = true;
  state.CurrentListPath = "C:\\lists\\a.xml";
  port.SetStatusText("kept");
  // No answer is queued, so this relies on the fake treating an unscripted question as declined.
  OpenListCommand(state, port);

  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "打开列表之前请确认已经保存了当前列表，继续打开吗？");
  EXPECT_EQ(port.messages[0].caption, "打开文件");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Warning);
  EXPECT_TRUE(port.openRequests.empty());
  EXPECT_TRUE(state.ListModified);
  EXPECT_EQ(state.CurrentListPath, "C:\\lists\\a.xml");
  EXPECT_EQ(state.entries.RowCount(), 2);
  EXPECT_EQ(port.statusText, "kept");
}

TEST_F(SaveOpenCommandsTest, OpenCancelledKeepsTheRowsButForgetsTheFile) {
  state.ListModified = true;
  state.CurrentListPath = "C:\\lists\\a.xml";
  // The yes gets past the question about unsaved changes; the empty path then cancels the dialog
  // that follows.
  port.answers.push_back(true);
  port.dialogPaths.push_back("");
  OpenListCommand(state, port);

  ASSERT_EQ(port.openRequests.size(), 1u);
  const OpenDialogRequest& request = port.openRequests[0];
  EXPECT_EQ(request.owner, WindowId::Main);
  EXPECT_EQ(request.initialFolder, GetExecutableFolder());
  EXPECT_EQ(request.title, "打开文件");
  EXPECT_EQ(request.filter, kOpenFilter);
  EXPECT_FALSE(request.keepFolder.has_value());
  EXPECT_EQ(state.entries.RowCount(), 2);
  // The path and the modified flag are reset once the question is answered yes, before a file is
  // known, so a cancel doesn't bring them back.
  EXPECT_EQ(state.CurrentListPath, "");
  EXPECT_FALSE(state.ListModified);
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
    // Opening must replace the rows: if it appended, the count below would be 3 instead of 2.
    opened.entries.AppendEntry(FileEntry{"stale", "", 1, "1 B"});
    FakeUiPort opening;
    opening.dialogPaths.push_back(path);
    OpenListCommand(opened, opening);
    ASSERT_EQ(opened.entries.RowCount(), 2) << name;
    EXPECT_EQ(opened.entries.Rows()[1].FileName, "说明.txt") << name;
    EXPECT_EQ(opened.entries.Rows()[0].Size, 3) << name;
    EXPECT_EQ(opened.CurrentListPath, path) << name;
    EXPECT_FALSE(opened.ListModified) << name;
  }
}

TEST_F(SaveOpenCommandsTest, LoadRefusesOtherKindsAndLeavesAnEmptyList) {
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
    run.entries = state.entries;
    FakeUiPort loading;
    // Each file holds a CSV-style row whatever its name, so the refusal follows from the name. For
    // a.b/list the only dot belongs to the folder, and the file counts as having no known kind.
    std::string path = temp.Write(c.name, "\"bin\\a.dll\",\"\",\"0\"");
    LoadListFile(run, loading, path);
    // The run started with two rows, so a refused load still empties the list.
    EXPECT_EQ(run.entries.RowCount(), 0) << c.name;
    ASSERT_EQ(loading.messages.size(), 1u) << c.name;
    EXPECT_EQ(loading.messages[0].text, c.message);
    EXPECT_EQ(loading.messages[0].caption, "错误");
    EXPECT_EQ(loading.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(loading.messages[0].owner, WindowId::Main);
    EXPECT_EQ(run.CurrentListPath, "");
  }
}

}  // namespace
}  // namespace tarvelo
