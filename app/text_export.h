// The text export run: one line per row from a template, written as GBK to a file the
// user picks after the lines are built.
#pragma once

#include <string_view>

#include "model/app_state.h"
#include "model/ui_port.h"
#include "common/work_report.h"

namespace tarvelo {

// The 开始 button: a job, which does nothing while it runs and is refused while another
// runs. The template is read once, at the start. The window's report hears the rows
// visited out of all, each row's file name as its status text, and pumps; the dialog
// and the messages go to the port.
void ExportTextCommand(AppState& state, UiPort& port, std::string_view templateText, WorkReport& report);

// The close box and 取消: refused while a run is in progress.
bool CanCloseTextExportWindow(const AppState& state);

}  // namespace tarvelo
