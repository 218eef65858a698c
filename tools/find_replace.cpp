/*
 * Searches the list's file names and rewrites the matching ones. FindFromTop resets the shared
 * FindStartIndex and hands over to FindNext, which scans from that index and stores where the next
 * search begins. ReplaceMatches neither reads nor moves that index: it walks the rows from the
 * first and edits matches in place. Both paths decide a match through FileNameMatches and show
 * their result through the caller's report.
 */
#include "tools/find_replace.h"

#include <optional>
#include <string>

#include "common/text.h"
#include "model/job.h"

namespace tarvelo {

namespace {

const FindTabSettings& CurrentTab(const FindReplaceSettings& settings) {
  return settings.currentTab == kReplaceTab ? settings.replaceTab : settings.findTab;
}

void DeselectAll(EntryList& entries) {
  for (int row : entries.SelectedRows()) entries.DeselectRow(row);
}

}  // namespace

bool FileNameMatches(std::string_view fileName, std::string_view searchText, bool caseSensitive) {
  if (searchText.empty()) return !fileName.empty();
  return FindText(fileName, searchText, caseSensitive) != std::string_view::npos;
}

void FindNext(AppState& state, const FindReplaceSettings& settings, WorkReport& report) {
  const FindTabSettings& tab = CurrentTab(settings);
  EntryList& entries = state.entries;
  DeselectAll(entries);
  // Runs twice at most: with 5 rows, wrap on and a start of 3, the first pass covers rows 3 and 4,
  // the second rows 0 to 4, and then start is 0 and the search ends.
  for (;;) {
    const int start = state.FindStartIndex;
    const int count = entries.RowCount();
    for (int row = start < 0 ? 0 : start; row < count; ++row) {
      if (!FileNameMatches(entries.CellText(row, kColumnFileName), tab.searchText, tab.caseSensitive)) {
        continue;
      }
      // One past the match; after a hit on the last row this equals the row count, so the next
      // scan visits nothing and goes straight to the wrap test.
      state.FindStartIndex = row + 1;
      entries.SelectRow(row);
      entries.ScrollIntoView(row);
      report.SetStatusText("在第" + FormatInteger(row + 1) + "项找到符合条件的记录。");
      return;
    }
    // A scan that already began at the first row has nothing left to wrap to.
    if (!tab.wrap || start <= 0) {
      report.SetStatusText("没有找到符合的记录。");
      return;
    }
    state.FindStartIndex = 0;
    report.SetStatusText("已按条件查找完成，将从列表顶端继续查找。");
  }
}

void FindFromTop(AppState& state, const FindReplaceSettings& settings, WorkReport& report) {
  state.FindStartIndex = 0;
  FindNext(state, settings, report);
}

void ReplaceMatches(AppState& state, UiPort& port, const FindReplaceSettings& settings, bool allRows,
                    WorkReport& report) {
  if (RefuseWhileBusy(state, port, WindowId::FindReplace)) return;
  // A single replace lets no events run; only the replacement of all rows is a job.
  std::optional<JobScope> job;
  if (allRows) job.emplace(state, Job::ReplaceAll);
  EditStep step(state.entries, EditKind::Replace, port.StatusText());
  // A copy: the window stays usable during the pumps and may change its controls.
  const FindTabSettings tab = settings.replaceTab;
  const std::string replacement = settings.replacementText;
  EntryList& entries = state.entries;
  // Taken once, so rows appended during a pump are not visited.
  const int count = entries.RowCount();
  int replaced = 0;
  bool closing = false;
  for (int row = 0; row < count; ++row) {
    if (row >= entries.RowCount()) continue;  // deleted during a pump
    const std::string& name = entries.CellText(row, kColumnFileName);
    if (!FileNameMatches(name, tab.searchText, tab.caseSensitive)) continue;
    entries.SelectRow(row);
    entries.ScrollIntoView(row);
    entries.SetCellText(row, kColumnFileName,
                        ReplaceAllText(name, tab.searchText, replacement, tab.caseSensitive));
    // Counts rows, not occurrences: a name with two hits adds one.
    ++replaced;
    if (!allRows) break;
    if (!report.Pump()) {
      closing = true;
      break;
    }
  }
  // A run cut short by closing keeps the names already replaced but reports no count.
  if (allRows && !closing) report.SetStatusText("共替换" + FormatInteger(replaced) + "项。");
}

}  // namespace tarvelo
