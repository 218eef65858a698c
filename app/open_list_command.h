// Opening a saved list: the user's command, and the load that start-up uses as well.
#pragma once

#include <string>

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

// The open dialog a list file is chosen in, over the main window: the program's folder,
// and a filter of all the formats that are read in one entry, then each alone, then any
// file ("所有支持的文件格式(*.xml;*.json)|*.xml;*.json|可扩展标记语言文件(*.xml)|*.xml|…").
OpenDialogRequest ListFileDialog(std::string title);

// Refused while a job runs. Asks first when the list has unsaved changes; then forgets
// the list's file (also when the dialog is cancelled) and loads the chosen file.
void OpenListCommand(AppState& state, UiPort& port);

// Empties the list, then reads path by its extension, in a format that is read. A job.
void LoadListFile(AppState& state, UiPort& port, const std::string& path);

}  // namespace tarvelo
