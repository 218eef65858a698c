// Commands of the main window that work on the update list as a whole or open the
// tool windows. Each runs to completion; questions are the only way to stop one. Those
// that would change or replace the list are refused while a job runs.
#pragma once

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

// Asks first when the list has unsaved changes; empties the rows, the status text and
// PendingSources, then opens the processing window. CurrentListPath
// stay as they were.
void NewListCommand(AppState& state, UiPort& port);

// Asks first when the list has unsaved changes; Yes saves and keeps the list. Otherwise
// forgets the list's file and empties the rows.
void CloseListCommand(AppState& state, UiPort& port);

// Deletes the selected rows from the last to the first, pumping after each: a job.
void DeleteSelectedRowsCommand(AppState& state, UiPort& port);

// The find/replace window decides itself whether it opens or only switches its tab.
void OpenFindCommand(AppState& state, UiPort& port);
void OpenReplaceCommand(AppState& state, UiPort& port);

// 查找下一个 of the find window with its current settings; opens the window on its find
// tab when none is open.
void FindNextCommand(AppState& state, UiPort& port);

void SelectAllRowsCommand(AppState& state, UiPort& port);

void OpenCleanupCommand(AppState& state, UiPort& port);
void OpenLibraryHelpCommand(UiPort& port);

}  // namespace tarvelo
