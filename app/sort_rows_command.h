// A click on a column header of the main window's list: the rows sorted by that column,
// one step of the history.
#pragma once

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

// Which way a click on column sorts: the other way when the rows are in that column's
// order already, ascending otherwise.
bool SortsDescending(const AppState& state, int column);

// Refused, as every command that changes the list, while a job runs. Rows already in
// that order record nothing and leave the list as unmodified as it was.
void SortRowsCommand(AppState& state, UiPort& port, int column, bool descending);

}  // namespace tarvelo
