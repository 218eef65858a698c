// Saving the update list: to the list's own file, or to a file chosen in the save
// dialog, through the writer its extension names.
#pragma once

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

// Uses CurrentListPath unless it is empty or SaveAsRequested is set, in which case the
// save dialog chooses. Asks before replacing an existing file other than the list's
// own. Writers report their own outcome; the status text is emptied at the end. A job,
// refused while another runs.
void SaveListCommand(AppState& state, UiPort& port);

// 列表另存为: the dialog is shown even for a list that has a file.
void SaveListAsCommand(AppState& state, UiPort& port);

}  // namespace tarvelo
