// The menus of the main window: the menu bar with "文件" and "编辑", and the hidden "右键菜单"
// shown at the cursor over the update list.
#pragma once

#include <windows.h>

#include "model/app_state.h"

namespace tarvelo {

enum MainMenuId : UINT {
  IDM_NEW_LIST = 101,
  IDM_OPEN_LIST,
  IDM_SAVE_LIST,
  IDM_SAVE_LIST_AS,
  IDM_SIGN_LIST,
  IDM_CLOSE_LIST,
  IDM_EXPORT_LIBRARY,
  IDM_LIBRARY_HELP,
  IDM_EXIT,
  IDM_DELETE_SELECTED,
  IDM_CLEANUP,
  IDM_FIND,
  IDM_REPLACE,
  IDM_AUTO_FIT,
  IDM_FIND_NEXT,
  IDM_SELECT_ALL,
  IDM_UNDO,
  IDM_REDO,
  IDM_COMPARE_LISTS,
  IDM_VERIFY_FOLDER,
  IDM_MAKE_KEY,
};

HMENU CreateMainMenuBar();
// As a menu opens: if it is "编辑", its items name what they would take back or do
// again, greyed when there is nothing.
void RefreshEditMenu(HMENU menu, const AppState& state);
// Owned by the caller, who destroys it.
HMENU CreateEntryListMenu();

}  // namespace tarvelo
