// MainWindow: the update list in a virtual list view fed by EntryList, the menus, the
// status bar, the drop target, start-up with a list file and the close question.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "model/app_state.h"
#include "win/win32_port.h"

namespace tarvelo {

// Creates and shows the main window, or returns nullptr when it cannot be created.
// listArgument is the first command-line argument, loaded when the window is first
// activated.
HWND OpenMainWindow(AppState& state, Win32Port& port, std::optional<std::string> listArgument,
                    int showCommand = SW_SHOW);

}  // namespace tarvelo
