// Opening a saved list: the user's command, and the load that start-up uses as well.
#pragma once

#include <string>

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

// Refused while a job runs. Asks first when the list has unsaved changes; then forgets
// the list's file (also when the dialog is cancelled) and loads the chosen file.
void OpenListCommand(AppState& state, UiPort& port);

// Empties the list, then reads path by its extension, in a format that is read. A job.
void LoadListFile(AppState& state, UiPort& port, const std::string& path);

}  // namespace tarvelo
