/*
 * Names the next undo and redo steps for the menu and runs them on the rows' history. Both
 * commands give the history the current status text and show the one it hands back.
 */
#include "app/edit_commands.h"

#include <optional>

#include "model/job.h"

namespace tarvelo {
namespace {

std::string StepName(std::optional<EditKind> kind) {
  if (!kind) return "";
  switch (*kind) {
    case EditKind::Delete: return "删除";
    case EditKind::Replace: return "替换";
    case EditKind::Cleanup: return "清理";
    case EditKind::Processing: return "处理";
    case EditKind::Load: return "加载";
    case EditKind::Sort: return "排序";
  }
  // Reached only by a value outside the cases above; the menu then shows the bare verb.
  return "";
}

}  // namespace

std::string UndoMenuText(const AppState& state) { return "撤销" + StepName(state.entries.NextUndo()); }

std::string RedoMenuText(const AppState& state) { return "重做" + StepName(state.entries.NextRedo()); }

void UndoCommand(AppState& state, UiPort& port) {
  if (RefuseWhileBusy(state, port, WindowId::Main)) return;
  std::string status = port.StatusText();
  // status goes in as the text shown now and comes back as the one to restore; it is shown only
  // when a step was undone.
  if (state.entries.Undo(status)) port.SetStatusText(status);
}

void RedoCommand(AppState& state, UiPort& port) {
  if (RefuseWhileBusy(state, port, WindowId::Main)) return;
  std::string status = port.StatusText();
  if (state.entries.Redo(status)) port.SetStatusText(status);
}

}  // namespace tarvelo
