/*
 * Decides what a drop and a close request do, leaving the window itself to the caller. A drop
 * starts processing; a close is held back only by unsaved changes that the user wants to save.
 */
#include "app/main_window_events.h"

#include "app/save_list_command.h"
#include "model/job.h"

namespace tarvelo {

void HandleMainWindowDrop(AppState& state, UiPort& port, const std::vector<std::string>& droppedPaths) {
  if (RefuseWhileBusy(state, port, WindowId::Main)) return;
  // Replaces whatever sources were still waiting; they are not merged.
  state.PendingSources = droppedPaths;
  port.OpenWindow(WindowId::Processing);
}

bool MayCloseMainWindow(AppState& state, UiPort& port) {
  if (!state.ListModified()) return true;
  if (!port.AskYesNo(WindowId::Main, "文件已被修改，是否保存？\r\n" + state.CurrentListPath, "保存",
                     MessageIcon::Warning)) {
    return true;
  }
  SaveListCommand(state, port);
  return false;
}

}  // namespace tarvelo
