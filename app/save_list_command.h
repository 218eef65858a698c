// Saving the update list: to the list's own file, or to a file chosen in the save
// dialog, in the format its extension names.
#pragma once

#include <string>

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

// Uses CurrentListPath unless it is empty or SaveAsRequested is set, in which case the
// save dialog chooses. Asks before replacing an existing file other than the list's
// own. The status text is emptied at the end. A job, refused while another runs.
void SaveListCommand(AppState& state, UiPort& port);

// SaveListCommand, telling the file the list was written to, or the empty text when none
// was. A list without a file still does not take that file as its own.
std::string SaveListNamingFile(AppState& state, UiPort& port);

// 列表另存为: the dialog is shown even for a list that has a file.
void SaveListAsCommand(AppState& state, UiPort& port);

// The save once its target is known, by the target's extension: XML and JSON with one
// status text and pump per row, CSV in one go, each replacing the file whole and showing
// the outcome; text opens the export window, where the template is chosen. Nothing for
// another extension. True when the list was written.
bool SaveListFile(AppState& state, UiPort& port, const std::string& path);

}  // namespace tarvelo
