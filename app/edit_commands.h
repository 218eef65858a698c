// 撤销 and 重做 of the 编辑 menu: the history of the rows, one command's edit per step.
#pragma once

#include <string>

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

// The menu items' texts, naming what they would take back or do again ("撤销清理",
// "重做替换"), or the bare verb when there is nothing.
std::string UndoMenuText(const AppState& state);
std::string RedoMenuText(const AppState& state);

// Refused, as every command that changes the list, while a job runs. The status text
// returns with the rows: the one before the step on undo, the one before the undo on redo.
void UndoCommand(AppState& state, UiPort& port);
void RedoCommand(AppState& state, UiPort& port);

}  // namespace tarvelo
