// Steps the save and open commands share: the rows a save writes, the report of a save,
// and the hand-over of loaded rows to the list with the progress the open shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/app_state.h"
#include "model/entry_list.h"
#include "model/ui_port.h"

namespace tarvelo {

inline constexpr std::string_view kListSaveFailed = "保存失败！";

// On success marks the rows saved and shows "保存成功！"; otherwise shows "保存失败！"
// and leaves the state alone. Both messages carry the path on a second line.
void ReportListSave(AppState& state, UiPort& ui, const std::string& path, bool written);

// The rows as the save visits them, with "正在处理:NAME" and a pump each; rows deleted
// while events ran are left out. Nothing once the program is closing.
std::optional<EntryList> VisitRowsToSave(const AppState& state, UiPort& ui);

// Appends the rows one by one with "正在加载数据(i/n)" and a pump each, fits the
// columns, shows the row count and makes path the list's file. Stops at once, returning
// false, when the program is closing.
bool AppendLoadedRows(AppState& state, UiPort& ui, std::vector<FileEntry> rows,
                      const std::string& path);

}  // namespace tarvelo
