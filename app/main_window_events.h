// What the main window does on a drop and on a close request, apart from the window.
#pragma once

#include <string>
#include <vector>

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

// Refused while a processing run is in progress; otherwise hands the dropped full paths
// to a new processing window.
void HandleMainWindowDrop(AppState& state, UiPort& port, const std::vector<std::string>& droppedPaths);

// The close question. True when the window may close; a Yes saves and keeps it open,
// so the user closes again once the list is saved.
bool MayCloseMainWindow(AppState& state, UiPort& port);

}  // namespace tarvelo
