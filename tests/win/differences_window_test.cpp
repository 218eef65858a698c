// The window of differences through its controls: opened by 比较列表… with a chosen list,
// every kind in its rows, the filter, 导出 as diff --json writes, several windows beside
// a main window that stays usable, the resize rule and Esc.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/win/differences_window.h"
#include "app/win/main_menu.h"
#include "common/utf8.h"
#include "listfile/list_formats.h"
#include "tests/cli_run.h"
#include "tests/list_diff_samples.h"
#include "tests/test_files.h"
#include "tests/win/gui_test_support.h"
#include "tools/win/find_replace_window.h"
#include "win/controls.h"
#include "win/window_classes.h"

namespace tarvelo::testing {
namespace {

// Gets the address of a vector through LPARAM and adds the visible windows of the class to it. It
// returns TRUE for every window, as FALSE would end the enumeration early.
BOOL CALLBACK CollectDifferencesWindow(HWND hwnd, LPARAM found) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  if (std::wstring(name) == kDifferencesWindowClass && IsWindowVisible(hwnd)) {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(hwnd);
  }
  return TRUE;
}

std::vector<HWND> DifferencesWindows() {
  std::vector<HWND> found;
  // Covers only top-level windows of the calling thread, so it has to run on the thread that owns
  // the program's windows. The enumeration ends before the call returns, which keeps the pointer
  // to the local vector valid.
  EnumThreadWindows(GetCurrentThreadId(), CollectDifferencesWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The open list holds the newer release and the file on disk the older one, so "新增" means a row
// that is in the open list but not in the file.
class DifferencesWindowTest : public GuiTest {
 protected:
  void SetUp() override {
    for (const FileEntry& row : kNewerRelease) state.entries.AppendEntry(row);
    oldList = temp.Path("old.xml");
    ASSERT_FALSE(WriteListFile(oldList, EntryListOf(kOlderRelease), ""));
    OpenMain();
  }

  // 比较列表… from the menu with the old list chosen in its dialog; the new window.
  HWND Compare() {
    // The windows that are already open are noted first, so that a second comparison returns its
    // own window and not the earlier one. The result is null when no new window appears.
    const std::vector<HWND> before = DifferencesWindows();
    // The path must be queued before the command, because SendMessageW returns only after the
    // command has been handled.
    port.dialogPaths.push_back(oldList);
    SendMessageW(main, WM_COMMAND, IDM_COMPARE_LISTS, 0);
    PumpPending();
    for (HWND window : DifferencesWindows()) {
      if (std::find(before.begin(), before.end(), window) == before.end()) return window;
    }
    return nullptr;
  }

  static HWND Item(HWND window, int id) { return GetDlgItem(window, id); }
  static HWND Rows(HWND window) { return Item(window, IDC_DIFF_LIST); }
  static int RowCount(HWND window) { return static_cast<int>(SendMessageW(Rows(window), LVM_GETITEMCOUNT, 0, 0)); }

  static std::vector<std::string> FilterItems(HWND window) {
    std::vector<std::string> items;
    HWND filter = Item(window, IDC_DIFF_FILTER);
    const int count = static_cast<int>(SendMessageW(filter, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // CB_GETLBTEXT is given no buffer length, so the buffer has to be larger than the longest
      // item.
      wchar_t text[128] = {};
      SendMessageW(filter, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      items.push_back(WideToUtf8(text));
    }
    return items;
  }

  // As the user picks an item: the selection, then the notification the box sends.
  static void ChooseFilter(HWND window, int item) {
    HWND filter = Item(window, IDC_DIFF_FILTER);
    // CB_SETCURSEL does not send CBN_SELCHANGE itself; without the second message the window would
    // not learn of the choice.
    SendMessageW(filter, CB_SETCURSEL, item, 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_DIFF_FILTER, CBN_SELCHANGE), reinterpret_cast<LPARAM>(filter));
    PumpPending();
  }

  std::vector<std::string> ShownRow(HWND window, int row) const {
    std::vector<std::string> cells;
    // The column count is read from the header, so a report without a size column gives a row of
    // three cells instead of four.
    const int columns = static_cast<int>(SendMessageW(ListView_GetHeader(Rows(window)), HDM_GETITEMCOUNT, 0, 0));
    for (int column = 0; column < columns; ++column) cells.push_back(ListCell(Rows(window), row, column));
    return cells;
  }

  static RECT ChildRect(HWND window, int id) {
    RECT rect{};
    GetWindowRect(Item(window, id), &rect);
    // GetWindowRect gives screen coordinates; the two corners are mapped into the window's client
    // area so they can be compared with its client rectangle.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

  TempFolder temp;
  std::string oldList;
};

TEST_F(DifferencesWindowTest, ComparisonShowsEveryKindBesideAMainWindowThatStaysUsable) {
  HWND window = Compare();
  ASSERT_NE(window, nullptr);
  // The window is owned by the main window, yet the main window stays enabled, unlike under a
  // modal dialog.
  EXPECT_EQ(GetWindow(window, GW_OWNER), main);
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_NE(WindowTextUtf8(window).find(oldList), std::string::npos);
  EXPECT_EQ(WindowTextUtf8(Item(window, IDC_DIFF_SUMMARY)),
            "与 old.xml 相比：新增 1，删除 1，修改 1，移动 1，未变 1；客户端需下载 2.00 KB");
  EXPECT_EQ(FilterItems(window),
            (std::vector<std::string>{"全部", "新增 (1)", "删除 (1)", "修改 (1)", "移动 (1)"}));

  // Rows are grouped by kind in the order of the filter's items. A changed row shows both digests
  // and both sizes but only the new size in the last column; a moved row stands under its new name
  // with the old one in the text. Removed and moved rows have no size.
  const std::vector<std::vector<std::string>> expected = {
      {"新增", "added.exe", "F5302386464F953ED581EDAC03556E55", "2.00 KB"},
      {"删除", "gone.txt", "92EB5FFEE6AE2FEC3AD71C777531578F", ""},
      {"修改", "BIN\\changed.dll", "4A8A08F09D37B73795649038408B5F33 → E1671797C52E15F763380B45E841EC32，大小 3 B → 5 B",
       "5 B"},
      {"移动", "new\\name.bin", "由 old\\name.bin 移动", ""},
  };
  ASSERT_EQ(RowCount(window), static_cast<int>(expected.size()));
  for (size_t row = 0; row < expected.size(); ++row) EXPECT_EQ(ShownRow(window, static_cast<int>(row)), expected[row]);
  EXPECT_NE(Item(window, IDC_DIFF_EXPORT), nullptr);

  // The open list is the same, and the main window takes commands meanwhile: a second
  // comparison opens a window of its own.
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"keep.txt", "BIN\\changed.dll", "new\\name.bin", "added.exe"}));
  // Selecting every row through the menu shows that the main window still carries out commands
  // with the first comparison open.
  SendMessageW(main, WM_COMMAND, IDM_SELECT_ALL, 0);
  PumpPending();
  EXPECT_EQ(state.entries.SelectedRows().size(), kNewerRelease.size());
  HWND second = Compare();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, window);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(RowCount(second), RowCount(window));
}

// The comparison runs beside a window that goes on answering: a replacement asked for
// meanwhile is refused, so the rows it compares stay as they are.
TEST_F(DifferencesWindowTest, AReplacementWhileAComparisonRunsIsRefused) {
  std::vector<FileEntry> older = kOlderRelease;
  // The extra rows exist only in the old file and make the comparison long enough for the posted
  // click to arrive while it runs. They count as removed, so the number of moved files stays at 1.
  for (int i = 0; i < 200000; ++i) older.push_back(DiffSampleRow("old\\" + std::to_string(i), "", i));
  ASSERT_FALSE(WriteListFile(oldList, EntryListOf(older), ""));
  SendMessageW(main, WM_COMMAND, IDM_REPLACE, 0);
  HWND find = FindProgramWindow(WindowId::FindReplace);
  ASSERT_NE(find, nullptr);
  SetWindowTextUtf8(GetDlgItem(find, IDC_REPLACE_TEXT), "keep");
  SetWindowTextUtf8(GetDlgItem(find, IDC_REPLACE_WITH), "kept");
  HWND replaceAll = GetDlgItem(find, IDC_REPLACE_ALL);
  // Posted and not sent: a sent click would replace the names at once, before the comparison
  // starts. The posted one waits in the queue until messages are handled during Compare.
  PostMessageW(find, WM_COMMAND, MAKEWPARAM(IDC_REPLACE_ALL, BN_CLICKED), reinterpret_cast<LPARAM>(replaceAll));

  HWND window = Compare();
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(port.messages.empty());
  EXPECT_EQ(port.messages[0].text, "正在处理中，请稍后再试。");
  EXPECT_EQ(port.messages[0].owner, WindowId::FindReplace);
  // keep.txt compared as it is, not moved to kept.txt.
  EXPECT_EQ(FilterItems(window)[4], "移动 (1)");
  EXPECT_EQ(FileNames()[0], "keep.txt");
  EXPECT_FALSE(state.Busy());

  // The same click succeeds once the comparison is over, so the earlier refusal came from the
  // running work and not from the search text.
  SendMessageW(replaceAll, BM_CLICK, 0, 0);
  EXPECT_EQ(FileNames()[0], "kept.txt");
}

TEST_F(DifferencesWindowTest, FilterNarrowsTheRowsToOneKindAndBack) {
  HWND window = Compare();
  ASSERT_NE(window, nullptr);
  // Item 0 shows all rows and item n the kind n - 1. Going from one kind straight to another and
  // then back to 0 shows that each choice starts from the full rows and not from those left by the
  // last filter.
  const struct {
    int item;
    std::vector<std::string> names;
  } cases[] = {
      {2, {"gone.txt"}},
      {4, {"new\\name.bin"}},
      {1, {"added.exe"}},
      {0, {"added.exe", "gone.txt", "BIN\\changed.dll", "new\\name.bin"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    ChooseFilter(window, c.item);
    std::vector<std::string> names;
    for (int row = 0; row < RowCount(window); ++row) names.push_back(ListCell(Rows(window), row, 1));
    EXPECT_EQ(names, c.names);
  }
}

TEST_F(DifferencesWindowTest, ExportWritesWhatDiffJsonPrints) {
  HWND window = Compare();
  ASSERT_NE(window, nullptr);
  const std::string newList = temp.Path("new.json");
  ASSERT_FALSE(WriteListFile(newList, EntryListOf(kNewerRelease), ""));
  // The command-line tool compares the same two releases from files. Exit status 1 is the expected
  // one here, as the lists differ.
  const CliRun cli = RunTool({"diff", "--json", oldList, newList});
  ASSERT_EQ(cli.status, 1) << cli.err;

  const std::string target = temp.Path("ListDiff.json");
  port.dialogPaths.push_back(target);
  SendMessageW(Item(window, IDC_DIFF_EXPORT), BM_CLICK, 0, 0);
  PumpPending();
  ASSERT_EQ(port.saveRequests.size(), 1u);
  EXPECT_EQ(port.saveRequests[0].defaultName, "ListDiff.json");
  // Compared byte for byte, so line ends and the final newline must match the tool's output too.
  EXPECT_EQ(ReadBytes(target), cli.out);
  ASSERT_FALSE(port.messages.empty());
  EXPECT_EQ(port.messages.back().text, "保存成功！\r\n" + target);
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(DifferencesWindowTest, AReportWithoutBytesOrExportHasNeitherColumnNorButton) {
  DifferenceReport report;
  report.caption = "校验";
  report.summary = "两个缺失";
  report.kinds = {"缺失", "多余"};
  // The first field of a row is an index into kinds: both rows are "缺失", and "多余" has none.
  report.rows = {{0, "a.txt", "", 0}, {0, "b.txt", "", 0}};
  port.ShowDifferences(report);
  PumpPending();
  const std::vector<HWND> windows = DifferencesWindows();
  ASSERT_EQ(windows.size(), 1u);
  HWND window = windows[0];
  // Three cells and not four, since this report has no size column.
  EXPECT_EQ(ShownRow(window, 1), (std::vector<std::string>{"缺失", "b.txt", ""}));
  EXPECT_EQ(Item(window, IDC_DIFF_EXPORT), nullptr);
  EXPECT_EQ(FilterItems(window), (std::vector<std::string>{"全部", "缺失 (2)", "多余 (0)"}));
  // A kind without rows keeps its item, marked (0), and choosing it empties the list.
  ChooseFilter(window, 2);
  EXPECT_EQ(RowCount(window), 0);
}

TEST_F(DifferencesWindowTest, AMillionRowsShowAtOnceAndTheFilterFindsTheLastOne) {
  constexpr int kRows = 1000000;
  DifferenceReport report;
  report.kinds = {"缺失", "多余"};
  report.rows.resize(kRows);
  // Only the names are filled in, so all rows begin as kind 0. The next line moves the last one to
  // kind 1, which leaves 999999 for "缺失" and a single row for "多余".
  for (int i = 0; i < kRows; ++i) report.rows[static_cast<size_t>(i)].name = std::to_string(i);
  report.rows.back().kind = 1;
  // Moved so that the million rows need not be copied. No messages are pumped before the checks,
  // so the window must be visible and hold its rows when this call returns.
  port.ShowDifferences(std::move(report));
  const std::vector<HWND> windows = DifferencesWindows();
  ASSERT_EQ(windows.size(), 1u);
  HWND window = windows[0];
  EXPECT_EQ(RowCount(window), kRows);
  EXPECT_EQ(ListCell(Rows(window), kRows - 1, 1), std::to_string(kRows - 1));
  EXPECT_EQ(FilterItems(window)[1], "缺失 (999999)");
  ChooseFilter(window, 2);
  ASSERT_EQ(RowCount(window), 1);
  // Row 0 of the filtered list has to lead back to row 999999 of the report.
  EXPECT_EQ(ShownRow(window, 0), (std::vector<std::string>{"多余", std::to_string(kRows - 1), ""}));
}

TEST_F(DifferencesWindowTest, TheListFillsAResizedWindowAndEscClosesIt) {
  HWND window = Compare();
  ASSERT_NE(window, nullptr);
  for (int width : {900, 500}) {
    SCOPED_TRACE(width);
    // The sizes are 900 by 600 and then 500 by 333, so the second pass checks that the controls
    // also follow a shrinking window. SWP_NOMOVE makes the two zeros for the position irrelevant.
    SetWindowPos(window, nullptr, 0, 0, width, width * 2 / 3, SWP_NOMOVE | SWP_NOZORDER);
    PumpPending();
    RECT client{};
    GetClientRect(window, &client);
    const RECT list = ChildRect(window, IDC_DIFF_LIST);
    const RECT close = ChildRect(window, IDC_DIFF_CLOSE);
    const RECT exportButton = ChildRect(window, IDC_DIFF_EXPORT);
    // The list's left edge serves as the measure of the margin; the checks below hold the close
    // button to the same distance from the right and bottom edges.
    EXPECT_EQ(client.right - list.right, list.left);  // the same margin both sides
    EXPECT_LT(list.bottom, close.top);
    EXPECT_EQ(client.right - close.right, list.left);
    EXPECT_EQ(client.bottom - close.bottom, list.left);
    EXPECT_LT(exportButton.right, close.left);
    EXPECT_EQ(exportButton.top, close.top);
  }
  // The key goes to the list and not to the window itself, so Esc has to work while a child
  // control has the focus.
  PressKeyInLoop(Rows(window), VK_ESCAPE);
  EXPECT_FALSE(IsWindow(window));
  // Closing an owned window must leave its owner open.
  EXPECT_TRUE(IsWindow(main));
}

}  // namespace
}  // namespace tarvelo::testing
