#include "app/main_window_events.h"

#include "listfile/save_list_command.h"

namespace tarvelo {

void HandleMainWindowDrop(AppState& state, UiPort& port, const std::vector<std::string>& droppedPaths) {
  if (state.ProcessingBusy) {
    port.ShowMessage(WindowId::Main, "正在处理中，请稍后再试。", "操作终止", MessageIcon::Error);
    return;
  }
  state.PendingSources = droppedPaths;
  port.OpenWindow(WindowId::Processing);
}

bool MayCloseMainWindow(AppState& state, UiPort& port) {
  if (!state.ListModified) return true;
  if (!port.AskYesNo(WindowId::Main, "文件已被修改，是否保存？\r\n" + state.CurrentListPath, "保存",
                     MessageIcon::Warning)) {
    return true;
  }
  SaveListCommand(state, port);
  return false;
}

}  // namespace tarvelo
