/*
 * Carries out the main window's list commands on the shared AppState, with questions and windows
 * going through UiPort. Commands that would change rows pass RefuseWhileBusy first; finding and
 * selecting do not. New and close clear the history after emptying the rows, while deleting the
 * selected rows stays in it as one step.
 */
#include "app/list_commands.h"

#include <vector>

#include "app/save_list_command.h"
#include "model/job.h"

namespace tarvelo {

void NewListCommand(AppState& state, UiPort& port) {
  if (RefuseWhileBusy(state, port, WindowId::Main)) return;
  if (state.ListModified() &&
      !port.AskYesNo(WindowId::Main, "新建列表之前请确认已经保存了列表，继续新建吗？", "新建", MessageIcon::Warning)) {
    return;
  }
  state.entries.DeleteAllRows();
  state.entries.ClearHistory();
  port.SetStatusText("");
  state.PendingSources.clear();
  port.OpenWindow(WindowId::Processing);
}

void CloseListCommand(AppState& state, UiPort& port) {
  if (RefuseWhileBusy(state, port, WindowId::Main)) return;
  if (state.ListModified() &&
      port.AskYesNo(WindowId::Main, "文件已被修改，是否保存？\r\n" + state.CurrentListPath, "保存",
                    MessageIcon::Warning)) {
    // No JobScope is held at this point, because SaveListCommand makes its own busy check and
    // opens its own job.
    SaveListCommand(state, port);
    return;
  }
  // Reached for an unmodified list and also on No, which gives up the changes.
  state.CurrentListPath.clear();
  state.entries.DeleteAllRows();
  state.entries.ClearHistory();
}

void DeleteSelectedRowsCommand(AppState& state, UiPort& port) {
  if (RefuseWhileBusy(state, port, WindowId::Main)) return;
  std::vector<int> pending = state.entries.SelectedRows();
  if (pending.empty()) return;
  JobScope job(state, Job::Delete);
  // Declared after the job and so destroyed before it: the step is closed while the job still
  // counts as running.
  EditStep step(state.entries, EditKind::Delete, port.StatusText());
  // Last to first, so each index left still names the row it named before.
  while (!pending.empty()) {
    int row = pending.back();
    pending.pop_back();
    // Handlers run by earlier pumps may have changed the selection, so a row deselected meanwhile
    // is spared.
    if (state.entries.IsSelected(row)) state.entries.DeleteRow(row);
    // Counted after the deletion, so that a difference can only come from the pump.
    int rowsBefore = state.entries.RowCount();
    if (!port.Pump()) break;
    // A handler run by the pump added or removed rows: the indices left are stale.
    if (state.entries.RowCount() != rowsBefore) pending = state.entries.SelectedRows();
  }
}

void OpenFindCommand(AppState& state, UiPort& port) {
  state.FindReplaceTab = 0;
  port.OpenWindow(WindowId::FindReplace);
}

void OpenReplaceCommand(AppState& state, UiPort& port) {
  state.FindReplaceTab = 1;
  port.OpenWindow(WindowId::FindReplace);
}

void FindNextCommand(AppState& state, UiPort& port) {
  if (!port.FindNextInFindWindow()) OpenFindCommand(state, port);
}

void SelectAllRowsCommand(AppState& state, UiPort&) {
  for (int row = 0; row < state.entries.RowCount(); ++row) state.entries.SelectRow(row);
}

void OpenCleanupCommand(AppState& state, UiPort& port) {
  if (RefuseWhileBusy(state, port, WindowId::Main)) return;
  port.OpenWindow(WindowId::Cleanup);
}

void OpenLibraryHelpCommand(UiPort& port) { port.OpenWindow(WindowId::LibraryHelp); }

}  // namespace tarvelo
