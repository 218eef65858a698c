// Find and replace in the file names of the update list. The find window reads its
// controls into FindReplaceSettings and calls these with a report of its own, whose
// status text is the window's status bar (the main window's is not involved).
#pragma once

#include <string>
#include <string_view>

#include "model/app_state.h"
#include "model/ui_port.h"
#include "common/work_report.h"

namespace tarvelo {

inline constexpr int kFindTab = 0;
inline constexpr int kReplaceTab = 1;

// The search box, 区分大小写 and 循环查找 of one tab.
struct FindTabSettings {
  std::string searchText;
  bool caseSensitive = false;
  bool wrap = false;
};

struct FindReplaceSettings {
  int currentTab = kFindTab;
  FindTabSettings findTab;
  FindTabSettings replaceTab;
  std::string replacementText;
};

// An empty search text matches every non-empty name.
bool FileNameMatches(std::string_view fileName, std::string_view searchText, bool caseSensitive);

// One search step from FindStartIndex with the current tab's text and boxes; wraps to
// the first row at most once.
void FindNext(AppState& state, const FindReplaceSettings& settings, WorkReport& report);

// The 查找 button: a search that starts at the first row.
void FindFromTop(AppState& state, const FindReplaceSettings& settings, WorkReport& report);

// Always uses the replace tab. One row: the first matching row from the top. All rows:
// a job that pumps the report after each replaced row and reports the count; the report
// may hear it after pumps, so it must check that its window still exists. Either is one
// step of the history. Refused while a job runs, in a message of the port.
void ReplaceMatches(AppState& state, UiPort& port, const FindReplaceSettings& settings, bool allRows,
                    WorkReport& report);

}  // namespace tarvelo
