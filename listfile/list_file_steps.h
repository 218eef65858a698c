// Steps the list writers and readers share: reporting a save, and handing loaded
// rows to the list with the progress the open command shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/app_state.h"
#include "model/entry_list.h"
#include "model/ui_port.h"

namespace tarvelo {

// On success clears ListModified and shows "保存成功！"; otherwise shows "保存失败！"
// and leaves the state alone. Both messages carry the path on a second line.
void ReportListSave(AppState& state, UiPort& ui, const std::string& path, bool written);

// The save command's writer of a format built row by row: one status text and pump per
// row while appendRow adds it to the text, then finish turns that text into the file's
// bytes, the file is replaced whole and the outcome shown. Stops at once when the
// program is closing.
void SaveRowsWithProgress(AppState& state, UiPort& ui, const std::string& path,
                          void (*appendRow)(std::string& text, const FileEntry& row),
                          std::optional<std::string> (*finish)(std::string_view rowsText));

// Appends the rows one by one with "正在加载数据(i/n)" and a pump each, fits the
// columns, shows the row count and makes path the list's file. Stops at once when the
// program is closing.
void AppendLoadedRows(AppState& state, UiPort& ui, std::vector<FileEntry> rows,
                      const std::string& path);

}  // namespace tarvelo
