#include "tools/cleanup.h"

#include <limits>

#include "common/text.h"
#include "model/job.h"

namespace tarvelo {

namespace {

int64_t UnitMultiplier(int unit) {
  switch (unit) {
    case 0: return 1;
    case 1: return 1024;
    case 2: return 1048576;
    case 3: return 1073741824;
    default: return 0;
  }
}

bool ExtensionListed(const std::string& lowerExtension, const std::vector<std::string>& lowerEntries) {
  for (const std::string& entry : lowerEntries) {
    if (entry == lowerExtension) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> SplitExtensionList(std::string_view text) {
  // ';' never occurs inside a multi-byte character, so a byte split is a character split.
  std::vector<std::string> entries;
  size_t begin = 0;
  for (size_t semicolon = text.find(';'); semicolon != std::string_view::npos;
       semicolon = text.find(';', begin)) {
    entries.emplace_back(text.substr(begin, semicolon - begin));
    begin = semicolon + 1;
  }
  if (begin < text.size()) entries.emplace_back(text.substr(begin));
  return entries;
}

int64_t SizeThreshold(std::string_view amountText, int unit) {
  const int64_t amount = ParseInteger(amountText);
  const int64_t multiplier = UnitMultiplier(unit);
  if (multiplier == 0) return 0;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  if (amount > kMax / multiplier) return kMax;
  if (amount < kMin / multiplier) return kMin;
  return amount * multiplier;
}

bool SizeFilterHolds(int64_t size, const CleanupSettings& settings) {
  if (UnitMultiplier(settings.unit) == 0) return false;  // no unit chosen
  const int64_t threshold = SizeThreshold(settings.amountText, settings.unit);
  switch (settings.comparison) {
    case 0: return size > threshold;
    case 1: return size < threshold;
    case 2: return size == threshold;
    default: return false;
  }
}

void RunCleanup(AppState& state, UiPort& port, const CleanupSettings& settings, WorkReport& report) {
  if (state.RunningJob == Job::Cleanup) return;
  if (RefuseWhileBusy(state, port, WindowId::Cleanup)) return;
  JobScope job(state, Job::Cleanup);
  EditStep step(state.entries, EditKind::Cleanup, port.StatusText());
  if (!report.Pump()) return;

  const bool keepMode = settings.mode == CleanupMode::Keep;
  std::vector<std::string> entries = SplitExtensionList(keepMode ? settings.keepList : settings.deleteList);
  if (entries.empty()) {
    job.End();
    port.ShowMessage(WindowId::Cleanup,
                     keepMode ? "无保留扩展名，请填写（多个扩展名用英文半角分号;隔开）。"
                              : "无过滤扩展名，请填写（多个扩展名用英文半角分号;隔开）。",
                     "终止", MessageIcon::Error);
    return;
  }
  for (std::string& entry : entries) entry = ToAsciiLower(entry);

  EntryList& rows = state.entries;
  const int count = rows.RowCount();
  report.SetProgress({.done = 0, .total = count});
  bool closing = !report.Pump();

  // Marked rows leave the list in batches of a hundredth of the run: deleting them one
  // by one would move every kept row below them each time. A small list still loses
  // each marked row before the next pump.
  const int batch = count / 100 > 1 ? count / 100 : 1;
  std::vector<int> marked;
  int removed = 0;
  for (int i = 1; i <= count && !closing; ++i) {
    report.SetProgress({.done = i, .total = count});
    // Last to first, so a pending deletion never moves a row still to be visited.
    const int row = count - i;
    bool mark = false;
    if (row < rows.RowCount()) {  // rows never vanish here while the main window is disabled
      const bool listed = ExtensionListed(ToAsciiLower(GetExtension(rows.CellText(row, kColumnFileName))), entries);
      mark = keepMode ? !listed : listed;
      if (!mark && settings.sizeFilter) mark = SizeFilterHolds(rows.NumericValue(row), settings);
    }
    if (mark) {
      marked.push_back(row);
      ++removed;
    }
    if (i % batch == 0) {
      rows.DeleteRows(std::move(marked));
      marked.clear();
    }
    closing = !report.Pump();
  }
  rows.DeleteRows(std::move(marked));

  report.SetProgress({});
  job.End();
  if (closing) return;
  if (removed > 0) {
    port.ShowMessage(WindowId::Cleanup, "已清理符合条件的" + FormatInteger(removed) + "条记录。", "提示",
                     MessageIcon::Information);
  } else {
    port.ShowMessage(WindowId::Cleanup, "暂无符合条件的记录。", "提示", MessageIcon::Information);
  }
}

bool CanCloseCleanupWindow(const AppState& state) { return state.RunningJob != Job::Cleanup; }

}  // namespace tarvelo
