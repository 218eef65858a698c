// 比较列表…: the open list against another list file, shown as a report of differences.
// The open list is the new side and the chosen file the old one: the report tells what
// changed since that release, and what a client of it downloads.
#pragma once

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

// Refused while a job runs. The chosen file is read as 打开列表文件 reads one, with its
// messages when it cannot be; the open list, its history and its file stay as they are.
void CompareListsCommand(AppState& state, UiPort& port);

}  // namespace tarvelo
