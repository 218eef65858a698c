// Find and replace in the file names of the update list. The find window reads its
// controls into FindReplaceSettings and calls these; its own status bar receives the
// texts through the sink (the main window's status bar is not involved).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "model/app_state.h"
#include "model/ui_port.h"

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

using FindStatusSink = std::function<void(std::string_view text)>;

// An empty search text matches every non-empty name.
bool FileNameMatches(std::string_view fileName, std::string_view searchText, bool caseSensitive);

// One search step from FindStartIndex with the current tab's text and boxes; wraps to
// the first row at most once.
void FindNext(AppState& state, const FindReplaceSettings& settings, const FindStatusSink& status);

// The 查找 button: a search that starts at the first row.
void FindFromTop(AppState& state, const FindReplaceSettings& settings, const FindStatusSink& status);

// Always uses the replace tab. One row: the first matching row from the top. All rows:
// a job that pumps after each replaced row and reports the count; the sink may be
// called after pumps, so the window must still exist or the sink must check. Sets
// ListModified. Refused while a job runs.
void ReplaceMatches(AppState& state, UiPort& port, const FindReplaceSettings& settings, bool allRows,
                    const FindStatusSink& status);

}  // namespace tarvelo
