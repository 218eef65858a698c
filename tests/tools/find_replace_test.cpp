/*
 * Tests searching and replacing in the file names of the list. The find tests click through a
 * sequence of searches that share one state, because FindStartIndex carries the position from one
 * click to the next. The replace tests check names, selection, status texts and undo, and then
 * what happens when the list, the settings or the program change during a pump. Status texts are
 * collected by a window report, apart from the main window's port.
 */
#include "tools/find_replace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fake_ui_port.h"

namespace tarvelo {
namespace {

using testing::FakeUiPort;
using testing::FakeWindowReport;

// The tests need this to leave the list unmodified and with nothing to undo, because ReplaceTest
// expects both when no name changes.
void AddRows(AppState& state, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    FileEntry entry;
    entry.FileName = name;
    state.entries.AppendEntry(entry);
  }
}

std::vector<std::string> Names(const AppState& state) {
  std::vector<std::string> names;
  for (const FileEntry& entry : state.entries.Rows()) names.push_back(entry.FileName);
  return names;
}

const char kWrapText[] = "已按条件查找完成，将从列表顶端继续查找。";
const char kNotFound[] = "没有找到符合的记录。";

// The text counts rows from 1, while selections and FindStartIndex count from 0. A match in row
// index 2 is therefore Found(3) with selection {2} and a next start of 3.
std::string Found(int row) { return "在第" + std::to_string(row) + "项找到符合条件的记录。"; }

// One click of a find button and what the window shows afterwards.
struct FindStep {
  char button;  // 'F' 查找, 'N' 查找下一个
  std::string searchText;
  std::vector<std::string> statusTexts;
  std::vector<int> selected;
  // Expected FindStartIndex after the click: the index just after a match, which may equal the
  // number of rows. A failed search leaves the index alone, unless it wrapped; then it ends at 0.
  int startAfter;
};

struct FindCase {
  const char* name;
  std::vector<std::string> rows;
  bool wrap;
  int startBefore;
  std::vector<FindStep> steps;
};

class FindSequenceTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindSequenceTest, ShowsTheExpectedRowsAndTexts) {
  const FindCase& c = GetParam();
  AppState state;
  AddRows(state, c.rows);
  state.FindStartIndex = c.startBefore;
  if (!c.rows.empty()) state.entries.SelectRow(0);  // a leftover selection is cleared
  FindReplaceSettings settings;
  settings.findTab.wrap = c.wrap;
  FakeUiPort port;
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const FindStep& step = c.steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    settings.findTab.searchText = step.searchText;
    // A new report for each step, so that statusTexts holds the texts of this click only, while
    // the state carries over from the step before.
    FakeWindowReport report(port);
    if (step.button == 'F') {
      FindFromTop(state, settings, report);
    } else {
      FindNext(state, settings, report);
    }
    EXPECT_EQ(report.statusTexts, step.statusTexts);
    EXPECT_EQ(state.entries.SelectedRows(), step.selected);
    EXPECT_EQ(state.FindStartIndex, step.startAfter);
  }
  EXPECT_FALSE(state.ListModified());
}

const std::vector<std::string> kTwoExe = {"app.exe", "readme.txt", "tool.exe"};

// Wrapping needs a start below the top: from index 3 of three rows, the search reports the wrap
// and then finds row 1 again. A search that started at 0 has already seen each row, so it reports
// only that nothing was found. After a wrap without a match there is no second wrap. An empty
// search text matches names that are not empty, so in {"", "b"} it finds row 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindSequenceTest,
    ::testing::Values(
        FindCase{"WithoutWrapEndsWithNotFound", kTwoExe, false, 0,
                 {{'F', "exe", {Found(1)}, {0}, 1},
                  {'N', "exe", {Found(3)}, {2}, 3},
                  {'N', "exe", {kNotFound}, {}, 3}}},
        FindCase{"WithWrapFindsTheFirstRowAgain", kTwoExe, true, 0,
                 {{'F', "exe", {Found(1)}, {0}, 1},
                  {'N', "exe", {Found(3)}, {2}, 3},
                  {'N', "exe", {kWrapText, Found(1)}, {0}, 1}}},
        FindCase{"MatchInTheLastRowIsFound", {"a.txt", "b.exe"}, false, 0,
                 {{'F', "exe", {Found(2)}, {1}, 2}, {'N', "exe", {kNotFound}, {}, 2}}},
        FindCase{"NoMatchWithWrapFromTheTopDoesNotWrap", kTwoExe, true, 0,
                 {{'F', "zip", {kNotFound}, {}, 0}}},
        FindCase{"NoMatchWithWrapFromLaterRowWrapsOnce", kTwoExe, true, 0,
                 {{'F', "exe", {Found(1)}, {0}, 1},
                  {'N', "zip", {kWrapText, kNotFound}, {}, 0}}},
        FindCase{"StartPastTheEndWithoutWrap", {"a.exe"}, false, 5,
                 {{'N', "exe", {kNotFound}, {}, 5}}},
        FindCase{"StartPastTheEndWithWrap", {"a.exe"}, true, 5,
                 {{'N', "exe", {kWrapText, Found(1)}, {0}, 1}}},
        FindCase{"EmptyList", {}, true, 0, {{'F', "exe", {kNotFound}, {}, 0}}},
        FindCase{"EmptySearchTextMatchesNonEmptyNames", {"", "b"}, false, 0,
                 {{'F', "", {Found(2)}, {1}, 2}}}),
    [](const auto& p) { return std::string(p.param.name); });

struct CaseRuleCase {
  const char* name;
  int tab;
  bool findCase;
  bool replaceCase;
  // Whether "EXE" in the current tab finds "app.exe", which it does only when that tab's case box
  // is off.
  bool matches;
};

class FindCaseRuleTest : public ::testing::TestWithParam<CaseRuleCase> {};

// Each tab has its own search box and case box; only the current tab's count.
TEST_P(FindCaseRuleTest, CurrentTabGoverns) {
  const CaseRuleCase& c = GetParam();
  AppState state;
  AddRows(state, {"app.exe"});
  FindReplaceSettings settings;
  settings.currentTab = c.tab;
  // The other tab gets a text that does not occur in app.exe, and the cases give it the opposite
  // case box, so reading either value from the wrong tab changes the result.
  settings.findTab = {c.tab == kFindTab ? "EXE" : "nothing", c.findCase, false};
  settings.replaceTab = {c.tab == kReplaceTab ? "EXE" : "nothing", c.replaceCase, false};
  FakeUiPort port;
  FakeWindowReport report(port);
  FindNext(state, settings, report);
  EXPECT_EQ(report.statusTexts, std::vector<std::string>{c.matches ? Found(1) : kNotFound});
}

INSTANTIATE_TEST_SUITE_P(Cases, FindCaseRuleTest,
                         ::testing::Values(CaseRuleCase{"FindTabIgnoringCase", kFindTab, false, true, true},
                                           CaseRuleCase{"FindTabCaseSensitive", kFindTab, true, false, false},
                                           CaseRuleCase{"ReplaceTabIgnoringCase", kReplaceTab, true, false, true},
                                           CaseRuleCase{"ReplaceTabCaseSensitive", kReplaceTab, false, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(FindNextTest, WrapBoxOfTheCurrentTabCounts) {
  AppState state;
  AddRows(state, {"a.exe"});
  // With one row, a start of 1 is already past the end, so only wrapping could find a.exe. The
  // find tab's wrap box is on and the current replace tab's is off, hence the expected failure.
  state.FindStartIndex = 1;
  FindReplaceSettings settings;
  settings.currentTab = kReplaceTab;
  settings.findTab = {"exe", false, true};
  settings.replaceTab = {"exe", false, false};
  FakeUiPort port;
  FakeWindowReport report(port);
  FindNext(state, settings, report);
  EXPECT_EQ(report.statusTexts, std::vector<std::string>{kNotFound});
}

struct ReplaceCase {
  const char* name;
  std::vector<std::string> rows;
  std::string search;
  std::string replacement;
  bool caseSensitive;
  bool allRows;
  std::vector<std::string> namesAfter;
  std::vector<int> selected;
  std::vector<std::string> statusTexts;
};

class ReplaceTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceTest, ChangesNamesAndReports) {
  const ReplaceCase& c = GetParam();
  AppState state;
  AddRows(state, c.rows);
  // Beyond the end of each table's rows. Replacing must neither begin here nor move the index,
  // which is checked at the end.
  state.FindStartIndex = 7;
  FakeUiPort port;
  FindReplaceSettings settings;
  settings.currentTab = kFindTab;  // replacing always uses the replace tab
  // The opposite case rule and a text of its own make a replace that reads the find tab give
  // different names.
  settings.findTab = {"unused", !c.caseSensitive, false};
  settings.replaceTab = {c.search, c.caseSensitive, false};
  settings.replacementText = c.replacement;
  FakeWindowReport report(port);
  ReplaceMatches(state, port, settings, c.allRows, report);
  EXPECT_EQ(Names(state), c.namesAfter);
  EXPECT_EQ(state.entries.SelectedRows(), c.selected);
  EXPECT_EQ(report.statusTexts, c.statusTexts);
  // Modified, and one step to undo, exactly when a name changed.
  const bool changed = Names(state) != c.rows;
  EXPECT_EQ(state.ListModified(), changed);
  std::string note;
  // This call also carries out the undo, so the names, the selection and the modified flag have to
  // be checked before it. One call must bring back all rows, even when a replace-all changed
  // several.
  EXPECT_EQ(state.entries.Undo(note), changed);
  EXPECT_EQ(Names(state), c.rows);
  EXPECT_EQ(state.FindStartIndex, 7);
  EXPECT_TRUE(port.statusHistory.empty());  // the main window's status bar is not used
}

// The total counts rows and not occurrences: "Tmp\tmp.dat" has two matches but adds one. A row can
// count without changing, as with the empty search text, which selects the two names that are not
// empty and reports 2. Replaced text is not searched again, so "aaa" with "a" to "aa" ends at six
// letters. The single replace reports no total.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceTest,
    ::testing::Values(
        ReplaceCase{"OneRowIgnoringCase", {"Tmp\\tmp.dat"}, "tmp", "cache", false, false,
                    {"cache\\cache.dat"}, {0}, {}},
        ReplaceCase{"OneRowCaseSensitive", {"Tmp\\tmp.dat"}, "tmp", "cache", true, false,
                    {"Tmp\\cache.dat"}, {0}, {}},
        ReplaceCase{"AllRowsIgnoringCase", {"Tmp\\tmp.dat", "x.exe", "TMP"}, "tmp", "cache", false, true,
                    {"cache\\cache.dat", "x.exe", "cache"}, {0, 2}, {"共替换2项。"}},
        ReplaceCase{"AllRowsCaseSensitive", {"Tmp\\tmp.dat", "TMP"}, "tmp", "cache", true, true,
                    {"Tmp\\cache.dat", "TMP"}, {0}, {"共替换1项。"}},
        ReplaceCase{"OneRowStopsAtTheFirstMatch", {"x.exe", "a.tmp", "b.tmp"}, "tmp", "bak", false, false,
                    {"x.exe", "a.bak", "b.tmp"}, {1}, {}},
        ReplaceCase{"OneRowWithoutMatchChangesNothing", {"x.exe"}, "tmp", "bak", false, false, {"x.exe"}, {}, {}},
        ReplaceCase{"EmptySearchTextSelectsButChangesNothing", {"x.exe", "", "y.dll"}, "", "z", false, true,
                    {"x.exe", "", "y.dll"}, {0, 2}, {"共替换2项。"}},
        ReplaceCase{"EmptyListReportsZero", {}, "a", "b", false, true, {}, {}, {"共替换0项。"}},
        ReplaceCase{"InsertedTextIsNotRescanned", {"aaa"}, "a", "aa", false, true, {"aaaaaa"}, {0},
                    {"共替换1项。"}}),
    [](const auto& p) { return std::string(p.param.name); });

// The single replace restarts at the first row, so a row that still matches after its
// replacement is worked on again.
TEST(ReplaceMatchesTest, OneRowRepeatedWorksOnTheSameRow) {
  AppState state;
  AddRows(state, {"b.txt", "a.txt", "ca.dat"});
  FakeUiPort port;
  FindReplaceSettings settings;
  settings.replaceTab.searchText = "a";
  settings.replacementText = "aa";
  FakeWindowReport report(port);
  ReplaceMatches(state, port, settings, false, report);
  EXPECT_EQ(Names(state), (std::vector<std::string>{"b.txt", "aa.txt", "ca.dat"}));
  ReplaceMatches(state, port, settings, false, report);
  // Each pass doubles the letters: "a" becomes "aa", then "aaaa", then eight. The row ca.dat is
  // not reached, because a.txt matches first each time.
  ReplaceMatches(state, port, settings, false, report);
  EXPECT_EQ(Names(state), (std::vector<std::string>{"b.txt", "aaaaaaaa.txt", "ca.dat"}));
  EXPECT_EQ(state.entries.SelectedRows(), std::vector<int>{1});
  EXPECT_EQ(port.pumpCount, 0);
}

TEST(ReplaceMatchesTest, AllRowsKeepsEarlierSelectionAndPumpsAfterEachReplacedRow) {
  AppState state;
  AddRows(state, {"a.tmp", "keep.exe", "b.tmp"});
  // The row keep.exe does not match, so its selection can only come from here. It stays selected
  // beside the two replaced rows, and it causes no pump, which leaves the count at 2.
  state.entries.SelectRow(1);
  FakeUiPort port;
  FindReplaceSettings settings;
  settings.replaceTab.searchText = "tmp";
  settings.replacementText = "bak";
  FakeWindowReport report(port);
  ReplaceMatches(state, port, settings, true, report);
  EXPECT_EQ(state.entries.SelectedRows(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(port.pumpCount, 2);
}

TEST(ReplaceMatchesTest, RowsDeletedDuringAPumpAreSkipped) {
  AppState state;
  AddRows(state, {"tmp1", "tmp2", "tmp3", "tmp4"});
  FakeUiPort port;
  port.duringPump.push_back([&] {
    // Runs in the pump after tmp1 is replaced. The higher index goes first, because deleting row 2
    // first would move tmp4 to index 2 and leave no row 3. The run must then stop at the shorter
    // list and report 2.
    state.entries.DeleteRow(3);
    state.entries.DeleteRow(2);
  });
  FindReplaceSettings settings;
  settings.replaceTab.searchText = "tmp";
  settings.replacementText = "t";
  FakeWindowReport report(port);
  ReplaceMatches(state, port, settings, true, report);
  EXPECT_EQ(Names(state), (std::vector<std::string>{"t1", "t2"}));
  EXPECT_EQ(report.statusTexts, std::vector<std::string>{"共替换2项。"});
}

TEST(ReplaceMatchesTest, StopsWhenTheProgramCloses) {
  AppState state;
  AddRows(state, {"tmp1", "tmp2"});
  FakeUiPort port;
  // Set before the run, yet the first row is still replaced, since closing takes effect at the
  // pump that follows a replacement. The run then ends without a total, and the changed row leaves
  // the list modified.
  port.closing = true;
  FindReplaceSettings settings;
  settings.replaceTab.searchText = "tmp";
  settings.replacementText = "t";
  FakeWindowReport report(port);
  ReplaceMatches(state, port, settings, true, report);
  EXPECT_EQ(Names(state), (std::vector<std::string>{"t1", "tmp2"}));
  EXPECT_TRUE(report.statusTexts.empty());
  EXPECT_TRUE(state.ListModified());
}

// Edits in the window during a replace-all do not change the run that is going on.
TEST(ReplaceMatchesTest, SettingsAreReadOnceAtTheStart) {
  AppState state;
  AddRows(state, {"tmp1", "tmp2"});
  FakeUiPort port;
  FindReplaceSettings settings;
  settings.replaceTab.searchText = "tmp";
  settings.replacementText = "t";
  // The hook changes the caller's settings after the first row. The second row must still become
  // "t2" and not "changed2".
  port.duringPump.push_back([&] { settings.replacementText = "changed"; });
  FakeWindowReport report(port);
  ReplaceMatches(state, port, settings, true, report);
  EXPECT_EQ(Names(state), (std::vector<std::string>{"t1", "t2"}));
}

}  // namespace
}  // namespace tarvelo
