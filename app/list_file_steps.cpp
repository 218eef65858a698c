/*
 * Takes rows one at a time for saving and loading, with a status text and a pump for each. Saving
 * collects copies in a separate EntryList and the file is written from those; loading moves the
 * rows into the live list and claims the path only when all are in.
 */
#include "app/list_file_steps.h"

namespace tarvelo {

void ReportListSave(AppState& state, UiPort& ui, const std::string& path, bool written) {
  if (written) {
    state.entries.MarkSaved();
    ui.ShowMessage(WindowId::Main, "保存成功！\r\n" + path, "提示", MessageIcon::Information);
  } else {
    ui.ShowMessage(WindowId::Main, std::string(kListSaveFailed) + "\r\n" + path, "提示", MessageIcon::Error);
  }
}

std::optional<EntryList> VisitRowsToSave(const AppState& state, UiPort& ui) {
  const int count = state.entries.RowCount();
  EntryList visited;
  visited.Reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    // With 10 rows at the start and 7 left after a pump, the visit ends at i = 7.
    if (i >= state.entries.RowCount()) break;  // rows deleted while events ran
    const FileEntry& row = state.entries.Rows()[static_cast<size_t>(i)];
    ui.SetStatusText("正在处理:" + row.FileName);
    // Copied before the pump, since a handler may delete the row and leave the reference dangling.
    visited.AppendEntry(row);
    if (!ui.Pump()) return std::nullopt;  // the program is closing
  }
  return visited;
}

bool AppendLoadedRows(AppState& state, UiPort& ui, std::vector<FileEntry> rows,
                      const std::string& path) {
  const std::string total = std::to_string(rows.size());
  state.entries.Reserve(static_cast<size_t>(state.entries.RowCount()) + rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    ui.SetStatusText("正在加载数据(" + std::to_string(i + 1) + "/" + total + ")");
    state.entries.AppendEntry(std::move(rows[i]));
    if (!ui.Pump()) return false;  // the program is closing
  }
  ui.AutoFitColumns();
  ui.SetStatusText("共有" + std::to_string(state.entries.RowCount()) + "条记录。");
  state.CurrentListPath = path;
  return true;
}

}  // namespace tarvelo
