#include "app/open_list_command.h"

#include "app/list_file_steps.h"
#include "common/file_system.h"
#include "listfile/list_formats.h"
#include "model/job.h"

namespace tarvelo {

namespace {

// All the formats that are read in one entry, then each alone, then any file:
// "所有支持的文件格式(*.xml;*.json)|*.xml;*.json|可扩展标记语言文件(*.xml)|*.xml|…".
std::string ListOpenFilter() {
  std::string patterns;
  std::string eachAlone;
  for (const ListFormatRule& rule : ListFormats()) {
    if (!rule.parse) continue;
    const std::string pattern = "*." + std::string(rule.extension);
    patterns += (patterns.empty() ? "" : ";") + pattern;
    eachAlone += "|" + std::string(rule.openFilterName) + "|" + pattern;
  }
  return "所有支持的文件格式(" + patterns + ")|" + patterns + eachAlone + "|所有文件(*.*)|*.*";
}

}  // namespace

OpenDialogRequest ListFileDialog(std::string title) {
  OpenDialogRequest request;
  request.owner = WindowId::Main;
  request.initialFolder = GetExecutableFolder();
  request.title = std::move(title);
  request.filter = ListOpenFilter();
  return request;
}

void OpenListCommand(AppState& state, UiPort& port) {
  if (RefuseWhileBusy(state, port, WindowId::Main)) return;
  JobScope job(state, Job::Load);
  if (state.ListModified() &&
      !port.AskYesNo(WindowId::Main, "打开列表之前请确认已经保存了当前列表，继续打开吗？", "打开文件",
                     MessageIcon::Warning)) {
    return;
  }
  state.CurrentListPath.clear();
  port.SetStatusText("打开文件。");

  std::string path = port.ShowOpenFileDialog(ListFileDialog("打开文件"));
  if (!path.empty()) LoadListFile(state, port, path);
}

void LoadListFile(AppState& state, UiPort& port, const std::string& path) {
  JobScope job(state, Job::Load);
  {
    // A list that cannot be read leaves the rows emptied, as one step the user can undo.
    EditStep step(state.entries, EditKind::Load, port.StatusText());
    state.entries.DeleteAllRows();
    std::vector<FileEntry> rows;
    if (std::optional<ListReadError> error = ReadListRows(path, rows)) {
      port.ShowMessage(WindowId::Main, ListReadMessage(*error), error->Broken() ? "打开终止" : "错误",
                       MessageIcon::Error);
      return;
    }
    if (!AppendLoadedRows(state, port, std::move(rows), path)) return;
  }
  // What was opened is what the file holds: nothing to save, nothing to undo.
  state.entries.ClearHistory();
}

}  // namespace tarvelo
