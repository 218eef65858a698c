// The text export run: one line per row from a template, written as GBK to a file the
// user picks after the lines are built.
#pragma once

#include <functional>
#include <string_view>

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

// How a run shows itself in the export window. Unset members are skipped.
struct TextExportView {
  std::function<void(bool enabled)> setStartEnabled;
  std::function<void(int position)> setProgressPosition;  // 0..100
  std::function<void(std::string_view fileName)> setHint;
};

// The 开始 button: a job, which does nothing while it runs and is refused while another
// runs. The template is read once, at the start.
void ExportTextCommand(AppState& state, UiPort& port, std::string_view templateText,
                       const TextExportView& view);

// The close box and 取消: refused while a run is in progress.
bool CanCloseTextExportWindow(const AppState& state);

}  // namespace tarvelo
