/*
 * Tests the cleanup run, which removes list rows by extension and by size, and the helpers that
 * split the extension list and compute the size threshold. Most runs go through one table of
 * settings, rows and expected survivors. The tests at the end hook into the message pumps that
 * happen during a run, to look at the list between rows, start a second run, close the program or
 * change a setting. They depend on the order of pumps: one at the start, then one for each row.
 */
#include "tools/cleanup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/fake_ui_port.h"
#include "tests/unsaved_edit.h"

namespace tarvelo {
namespace {

using testing::FakeUiPort;

// A case that gives only a name gets a size of 0 bytes, which matters as soon as the size filter
// is on.
struct Row {
  std::string name;
  int64_t size = 0;
};

void AddRows(AppState& state, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    FileEntry entry;
    entry.FileName = row.name;
    entry.Size = row.size;
    state.entries.AppendEntry(entry);
  }
}

std::vector<std::string> Names(const AppState& state) {
  std::vector<std::string> names;
  for (const FileEntry& entry : state.entries.Rows()) names.push_back(entry.FileName);
  return names;
}

TEST(SplitExtensionListTest, KeepsEmptyEntriesExceptAfterTheLastSemicolon) {
  struct Case {
    std::string text;
    std::vector<std::string> entries;
  };
  // Text after the last semicolon counts only when it is not empty: ";" gives one empty entry, and
  // "log;;" gives "log" and one empty entry. Blanks and dots stay part of an entry.
  const Case cases[] = {
      {"", {}},
      {"log", {"log"}},
      {"log;", {"log"}},
      {";log", {"", "log"}},
      {";", {""}},
      {"a;;b", {"a", "", "b"}},
      {"log;;", {"log", ""}},
      {" log;.tmp ", {" log", ".tmp "}},
      {"日志;tmp", {"日志", "tmp"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitExtensionList(c.text), c.entries) << c.text;
}

TEST(SizeThresholdTest, ReadsTheAmountLikeAtoiAndComputesIn64Bits) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    std::string amount;
    int unit;
    int64_t threshold;
  };
  // The unit is a power of 1024, so "1" with unit 3 is 1073741824. Reading stops at the first
  // character that is no digit, which turns "1.5" into 1 and "abc" into 0. Results outside 64 bits
  // stop at the limits: 8589934592 with unit 3 would be 2^63, one more than kMax.
  const Case cases[] = {
      {"1", 3, 1073741824},
      {"abc", 2, 0},
      {"1.5", 1, 1024},
      {" 100", 1, 102400},
      {"-3", 0, -3},
      {"2", 3, 2147483648LL},
      {"3", 3, 3221225472LL},
      {"2048", 2, 2147483648LL},
      {"4294967296", 0, 4294967296LL},
      {"99999999999999999999", 3, kMax},
      {"-99999999999999999999", 3, kMin},
      {"8589934592", 3, kMax},
  };
  for (const Case& c : cases) EXPECT_EQ(SizeThreshold(c.amount, c.unit), c.threshold) << c.amount << " " << c.unit;
}

// A drop-down list without a selection must not turn the filter into "size > 0".
TEST(SizeFilterHoldsTest, UnknownComparisonOrUnitNeverHolds) {
  CleanupSettings settings;
  settings.sizeFilter = true;
  settings.amountText = "1";
  settings.comparison = 0;
  settings.unit = -1;
  EXPECT_FALSE(SizeFilterHolds(100, settings));
  // Only the unit changes here, and 100 is greater than 1 byte, so the filter now holds. That
  // shows the refusal above came from the unit of -1 and not from the sizes.
  settings.unit = 0;
  EXPECT_TRUE(SizeFilterHolds(100, settings));
  settings.comparison = -1;
  EXPECT_FALSE(SizeFilterHolds(100, settings));
}

struct CleanupCase {
  // Becomes the last part of the gtest name, so it may hold only letters, digits and underscores
  // and must be unique in the table.
  const char* name;
  CleanupSettings settings;
  std::vector<Row> rows;
  // Names of the rows that survive, in their original order. The number of removed rows in the
  // expected message is worked out from the length of this list.
  std::vector<std::string> remaining;
};

// Leaves keepList at its initial value, which the KeepModeInitialList case relies on: pak and dll
// stay, while txt and a name without an extension go.
CleanupSettings KeepMode() {
  CleanupSettings s;
  s.mode = CleanupMode::Keep;
  return s;
}

CleanupSettings DeleteList(std::string list) {
  CleanupSettings s;
  s.deleteList = std::move(list);
  return s;
}

// Takes and returns the settings by value, so it can wrap DeleteList or KeepMode inside a table
// entry. It also switches the size filter on; a case that wants it off must clear the flag
// afterwards.
CleanupSettings WithSize(CleanupSettings s, int comparison, std::string amount, int unit) {
  s.sizeFilter = true;
  s.comparison = comparison;
  s.amountText = std::move(amount);
  s.unit = unit;
  return s;
}

class CleanupCaseTest : public ::testing::TestWithParam<CleanupCase> {};

TEST_P(CleanupCaseTest, RemovesTheMarkedRowsAndKeepsTheOrder) {
  const CleanupCase& c = GetParam();
  AppState state;
  AddRows(state, c.rows);
  FakeUiPort port;
  // The fake port stands in for both the user interface and the window report, since this test
  // looks only at the list, the message and the state after the run.
  RunCleanup(state, port, c.settings, port);
  EXPECT_EQ(Names(state), c.remaining);
  const int removed = static_cast<int>(c.rows.size() - c.remaining.size());
  ASSERT_EQ(port.messages.size(), 1u);
  const auto& message = port.messages[0];
  EXPECT_EQ(message.text, removed > 0 ? "已清理符合条件的" + std::to_string(removed) + "条记录。"
                                      : std::string("暂无符合条件的记录。"));
  EXPECT_EQ(message.caption, "提示");
  EXPECT_EQ(message.icon, MessageIcon::Information);
  EXPECT_EQ(message.owner, WindowId::Cleanup);
  EXPECT_EQ(state.ListModified(), removed > 0);
  EXPECT_EQ(state.RunningJob, Job::None);
}

// Indexes as the settings hold them. The units are also the exponents of 1024 that SizeThreshold
// uses, so 2 is left out here and not renumbered.
const int kGreater = 0, kLess = 1, kEqual = 2;
const int kB = 0, kKB = 1, kGB = 3;

// A row goes when its extension or its size says so: in DeleteModeOrSize a.exe goes because 2048
// is above 1024, c.x goes by extension, and b.exe stays. Comparisons are strict, so with "less
// than 100 KB" a row of 102400 bytes stays and one of 102399 goes. The 32-bit cases fail if a
// threshold is cut short: 4294967296 would become 0 and remove a.exe instead of b.exe.
INSTANTIATE_TEST_SUITE_P(
    Cases, CleanupCaseTest,
    ::testing::Values(
        CleanupCase{"InitialSettings",
                    {},
                    {{"a.log"}, {"b\\C.TMP"}, {"x.Bak"}, {"cfg.ini"}, {"app.exe"}, {"readme"}, {"a.log.txt"}},
                    {"app.exe", "readme", "a.log.txt"}},
        CleanupCase{"KeepModeInitialList",
                    KeepMode(),
                    {{"readme"}, {"notes.txt"}, {"game.pak"}, {"LIB.DLL"}},
                    {"game.pak", "LIB.DLL"}},
        CleanupCase{"ExtensionFromTheLastPathPart", {}, {{"dir.log\\file"}}, {"dir.log\\file"}},
        CleanupCase{"LeadingEmptyEntryMatchesNoExtension",
                    DeleteList(";log"),
                    {{"readme"}, {"a.log"}, {"x.txt"}, {"dir.d\\make"}},
                    {"x.txt"}},
        CleanupCase{"TrailingSemicolonGivesNoEmptyEntry", DeleteList("log;"), {{"readme"}, {"a.log"}}, {"readme"}},
        CleanupCase{"LeadingDotIsPartOfTheEntry", DeleteList(".log"), {{"a.log"}, {"b..log"}}, {"a.log", "b..log"}},
        CleanupCase{"BlankIsPartOfTheEntry", DeleteList(" log"), {{"a.log"}, {"a. log2"}}, {"a.log", "a. log2"}},
        CleanupCase{"WholeExtensionOnly", DeleteList("log"), {{"a.logs"}, {"a.xlog"}, {"b.LOG"}}, {"a.logs", "a.xlog"}},
        CleanupCase{"EqualZeroBytesOrTmp",
                    WithSize(DeleteList("tmp"), kEqual, "0", kB),
                    {{"a.tmp", 10}, {"empty.txt", 0}, {"b.txt", 5}},
                    {"b.txt"}},
        CleanupCase{"LessThan100KB",
                    WithSize(DeleteList("log"), kLess, "100", kKB),
                    {{"small.exe", 102399}, {"big.exe", 102400}, {"x.log", 999999}},
                    {"big.exe"}},
        CleanupCase{"GreaterOneGBInitial",
                    WithSize({}, kGreater, "1", kGB),
                    {{"a.exe", 1073741824}, {"b.exe", 1073741825}},
                    {"a.exe"}},
        CleanupCase{"AmountAbcReadsAsZero",
                    WithSize(DeleteList("log"), kEqual, "abc", kB),
                    {{"zero.exe", 0}, {"one.exe", 1}},
                    {"one.exe"}},
        CleanupCase{"AmountOnePointFiveReadsAsOne",
                    WithSize(DeleteList("log"), kEqual, "1.5", kKB),
                    {{"a.exe", 1024}, {"b.exe", 1536}},
                    {"b.exe"}},
        CleanupCase{"ThresholdBeyond32BitsGreater",
                    WithSize(DeleteList("log"), kGreater, "2", kGB),
                    {{"max.exe", 2147483647}, {"big.exe", 3221225472LL}},
                    {"max.exe"}},
        CleanupCase{"ThresholdBeyond32BitsLess",
                    WithSize(DeleteList("log"), kLess, "3", kGB),
                    {{"a.exe", 2147483648LL}, {"b.exe", 3221225472LL}},
                    {"b.exe"}},
        CleanupCase{"ThresholdBeyond32BitsEqual",
                    WithSize(DeleteList("log"), kEqual, "4294967296", kB),
                    {{"a.exe", 0}, {"b.exe", 4294967296LL}},
                    {"a.exe"}},
        CleanupCase{"DeleteModeOrSize",
                    WithSize(DeleteList("x"), kGreater, "1", kKB),
                    {{"a.exe", 2048}, {"b.exe", 10}, {"c.x", 10}},
                    {"b.exe"}},
        CleanupCase{"KeepModeWithSizeFilter",
                    [] {
                      // The keep list does not protect a row from the size filter: a.exe is kept
                      // by extension but goes with 2048 bytes against 1024. The row c.txt goes by
                      // extension alone, and only b.exe passes both.
                      CleanupSettings s = WithSize(KeepMode(), kGreater, "1", kKB);
                      s.keepList = "exe";
                      return s;
                    }(),
                    {{"a.exe", 2048}, {"b.exe", 10}, {"c.txt", 10}},
                    {"b.exe"}},
        CleanupCase{"SizeFilterOffIgnoresSizes",
                    [] {
                      // The comparison is still "equal to 0 bytes", which would remove the 0-byte
                      // a.exe if the cleared flag were ignored.
                      CleanupSettings s = WithSize(DeleteList("log"), kEqual, "0", kB);
                      s.sizeFilter = false;
                      return s;
                    }(),
                    {{"a.exe", 0}},
                    {"a.exe"}},
        CleanupCase{"EmptyList", {}, {}, {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RunCleanupTest, EmptyListInTheChosenModeStops) {
  struct Case {
    CleanupMode mode;
    const char* text;
  };
  const Case cases[] = {
      {CleanupMode::Delete, "无过滤扩展名，请填写（多个扩展名用英文半角分号;隔开）。"},
      {CleanupMode::Keep, "无保留扩展名，请填写（多个扩展名用英文半角分号;隔开）。"},
  };
  for (const Case& c : cases) {
    AppState state;
    AddRows(state, {{"a.log"}, {"b.exe"}});
    FakeUiPort port;
    CleanupSettings settings;
    settings.mode = c.mode;
    // The list of the other mode is filled, so the run has to look at the chosen mode's list to
    // stop.
    settings.deleteList = c.mode == CleanupMode::Delete ? "" : "log";
    settings.keepList = c.mode == CleanupMode::Keep ? "" : "exe";
    testing::FakeWindowReport report(port);
    RunCleanup(state, port, settings, report);
    EXPECT_EQ(Names(state), (std::vector<std::string>{"a.log", "b.exe"}));
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, c.text);
    EXPECT_EQ(port.messages[0].caption, "终止");
    EXPECT_EQ(port.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(port.messages[0].owner, WindowId::Cleanup);
    EXPECT_EQ(state.RunningJob, Job::None);
    EXPECT_FALSE(state.ListModified());
    EXPECT_TRUE(report.progressTexts.empty());  // the bar never shows
  }
}

TEST(RunCleanupTest, RunWithoutRemovalKeepsListModified) {
  AppState state;
  AddRows(state, {{"a.exe"}});
  // Sets the modified flag before the run. The run removes nothing, and must not clear the flag
  // for the earlier edit.
  testing::MakeUnsavedEdit(state);
  FakeUiPort port;
  RunCleanup(state, port, {}, port);
  EXPECT_TRUE(state.ListModified());
  EXPECT_EQ(port.messages.at(0).text, "暂无符合条件的记录。");
}

TEST(RunCleanupTest, VisitsRowsFromLastToFirstWithProgress) {
  AppState state;
  AddRows(state, {{"a.log"}, {"b.log"}, {"c.log"}});
  FakeUiPort port;
  testing::FakeWindowReport report(port);
  std::vector<std::vector<std::string>> namesAtPump;
  // Each pump uses up one hook, and each hook takes a snapshot of the list. Five hooks cover the
  // pump at the start, the three rows and the end.
  for (int i = 0; i < 5; ++i) port.duringPump.push_back([&] { namesAtPump.push_back(Names(state)); });
  RunCleanup(state, port, {}, report);
  using Names_ = std::vector<std::string>;
  // The first two pumps come before any removal. After that each snapshot is one row shorter, from
  // the end of the list, so deleting a row does not shift the rows still to be visited.
  EXPECT_EQ(namesAtPump, (std::vector<Names_>{{"a.log", "b.log", "c.log"},
                                              {"a.log", "b.log", "c.log"},
                                              {"a.log", "b.log"},
                                              {"a.log"},
                                              {}}));
  // The last report, without a total, ends the run's progress.
  EXPECT_EQ(report.progressTexts, (std::vector<std::string>{"0/3", "1/3", "2/3", "3/3", "0/0"}));
  EXPECT_TRUE(report.statusTexts.empty());
}

TEST(RunCleanupTest, SecondStartDuringARunIsRefused) {
  AppState state;
  AddRows(state, {{"a.log"}, {"b.log"}});
  FakeUiPort port;
  CleanupSettings settings;
  // Starts as true so that the test fails if the hook did not run or the window could be closed
  // during the run.
  bool closeAllowed = true;
  port.duringPump.push_back([&] {
    // Started inside the first run's pump. If it were let through, it would remove both rows
    // itself and add a second message, and the outer run would find nothing to count.
    RunCleanup(state, port, settings, port);
    closeAllowed = CanCloseCleanupWindow(state);
  });
  RunCleanup(state, port, settings, port);
  EXPECT_FALSE(closeAllowed);
  EXPECT_TRUE(CanCloseCleanupWindow(state));
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "已清理符合条件的2条记录。");
}

TEST(RunCleanupTest, StopsWhenTheProgramCloses) {
  AppState state;
  AddRows(state, {{"a.log"}, {"b.log"}, {"c.log"}});
  FakeUiPort port;
  // The two empty hooks use up the pumps that come before the first removal. The third pump comes
  // after c.log is gone, so that row stays removed, the list counts as modified and no closing
  // message appears.
  port.duringPump.push_back([] {});
  port.duringPump.push_back([] {});
  port.duringPump.push_back([&] { port.closing = true; });  // after the last row
  RunCleanup(state, port, {}, port);
  EXPECT_EQ(Names(state), (std::vector<std::string>{"a.log", "b.log"}));
  EXPECT_TRUE(port.messages.empty());
  EXPECT_TRUE(state.ListModified());
  EXPECT_EQ(state.RunningJob, Job::None);
}

// The size controls are read for every row, as the window's controls stand then.
TEST(RunCleanupTest, SizeFilterIsReadForEveryRow) {
  AppState state;
  AddRows(state, {{"a.exe", 5}, {"b.exe", 5}});
  FakeUiPort port;
  // The hook below changes this same object while the run is using it. The run starts at b.exe,
  // whose 5 bytes equal the amount, and then compares a.exe with 6, so a.exe stays.
  CleanupSettings settings = WithSize(DeleteList("log"), kEqual, "5", kB);
  port.duringPump.push_back([] {});
  port.duringPump.push_back([] {});
  port.duringPump.push_back([&] { settings.amountText = "6"; });  // after row 1
  RunCleanup(state, port, settings, port);
  EXPECT_EQ(Names(state), std::vector<std::string>{"a.exe"});
}

}  // namespace
}  // namespace tarvelo
