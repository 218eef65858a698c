// The save and open dialogs shown for real: defaults, the default extension of the
// save dialog, the filter split, and the current folder put back afterwards.
#include <windows.h>

#include "common/utf8.h"
#include "win/file_dialogs.h"
#include "tests/test_files.h"
#include "tests/win/gui_test_support.h"

namespace tarvelo::testing {
namespace {

// The buffer starts zeroed, so a failed call gives an empty text.
std::wstring CurrentFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, folder);
  return folder;
}

// Filled while the dialog is open and read by the test after the dialog call has returned.
struct SeenDialog {
  std::wstring title;
  std::wstring name;
};

// Answers the next dialog: optionally types a name, then confirms or cancels.
void AnswerDialog(SeenDialog& seen, const wchar_t* typedName, bool confirm) {
  // Must be set up before the dialog call, which blocks until the dialog is closed. The lambda
  // keeps a reference to seen and the bare typedName pointer, so both must outlive the dialog.
  WhenDialogShows([&seen, typedName, confirm](HWND dialog) {
    wchar_t text[512] = {};
    GetWindowTextW(dialog, text, 512);
    seen.title = text;
    // The name is read before anything is typed, so seen.name holds what the dialog itself
    // proposed.
    GetDlgItemTextW(dialog, 0x47C, text, 512);
    seen.name = text;
    if (typedName) SetDlgItemTextW(dialog, 0x47C, typedName);
    // Posted and not sent, so that this callback returns before the dialog handles the button.
    PostMessageW(dialog, WM_COMMAND, confirm ? IDOK : IDCANCEL, 0);
  });
}

TEST(SplitFilterTextTest, SplitsAtEveryBar) {
  EXPECT_EQ(SplitFilterText("XML文件|*.xml|文本文档|*.txt"),
            (std::vector<std::string>{"XML文件", "*.xml", "文本文档", "*.txt"}));
  // A bar at the end adds no empty piece, and an empty text gives no pieces at all.
  EXPECT_EQ(SplitFilterText("A|*.a|"), (std::vector<std::string>{"A", "*.a"}));
  EXPECT_TRUE(SplitFilterText("").empty());
}

TEST(FileDialogsTest, SaveProposesTheDefaultNameAndReturnsItsFullPath) {
  TempFolder folder;
  const std::wstring before = CurrentFolder();
  SeenDialog seen;
  AnswerDialog(seen, nullptr, true);
  SaveDialogRequest request;
  request.initialFolder = folder.Path();
  request.defaultName = "UpdateListData.xml";
  request.filter = "XML文件|*.xml|文本文档|*.txt|JSON文件|*.json|CSV文件|*.csv";
  request.filterIndex = 0;  // means the first filter
  std::string path = ShowSaveFileDialog(nullptr, request);
  EXPECT_EQ(WideToUtf8(seen.title), "保存文件");
  EXPECT_EQ(WideToUtf8(seen.name), "UpdateListData.xml");
  EXPECT_EQ(path, folder.Path("UpdateListData.xml"));
  // The dialog started in another folder, but the process must be back in its old one.
  EXPECT_EQ(CurrentFolder(), before);
}

TEST(FileDialogsTest, SaveAppendsTheSelectedFiltersExtensionToABareName) {
  TempFolder folder;
  SeenDialog seen;
  AnswerDialog(seen, L"list", true);
  SaveDialogRequest request;
  request.initialFolder = folder.Path();
  request.filter = "XML文件|*.xml|文本文档|*.txt|JSON文件|*.json|CSV文件|*.csv";
  // The index counts name and pattern pairs from 1. The third pair is JSON with *.json, so the
  // bare "list" becomes list.json.
  request.filterIndex = 3;
  EXPECT_EQ(ShowSaveFileDialog(nullptr, request), folder.Path("list.json"));
}

TEST(FileDialogsTest, CancelGivesTheEmptyTextAndPutsTheFolderBack) {
  TempFolder folder;
  const std::wstring before = CurrentFolder();
  SeenDialog seen;
  AnswerDialog(seen, nullptr, false);
  // No title is set, so the dialog must show its default one, checked below.
  OpenDialogRequest request;
  request.initialFolder = folder.Path();
  EXPECT_EQ(ShowOpenFileDialog(nullptr, request), "");
  EXPECT_EQ(WideToUtf8(seen.title), "打开文件");
  EXPECT_EQ(seen.name, L"");
  EXPECT_EQ(CurrentFolder(), before);
}

TEST(FileDialogsTest, OpenReturnsATypedNameThatDoesNotExist) {
  TempFolder folder;
  SeenDialog seen;
  AnswerDialog(seen, L"missing.xml", true);
  OpenDialogRequest request;
  request.initialFolder = folder.Path();
  request.title = "打开";
  // The typed name is joined to the initial folder without a check that the file exists, so
  // handling a missing file is left to the caller.
  EXPECT_EQ(ShowOpenFileDialog(nullptr, request), folder.Path("missing.xml"));
  EXPECT_EQ(WideToUtf8(seen.title), "打开");
}

}  // namespace
}  // namespace tarvelo::testing
