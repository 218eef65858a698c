/*
 * Builds the menu bar and the context menu from lists of ids and texts, and rewrites the undo and
 * redo items as their menu opens. Nothing is carried out here: a chosen item reaches the window as
 * WM_COMMAND with its id. RefreshEditMenu finds its items by the ids CreateMainMenuBar gave them.
 */
#include "app/win/main_menu.h"

#include <initializer_list>
#include <string>

#include "app/edit_commands.h"
#include "common/utf8.h"

namespace tarvelo {
namespace {

struct MenuItem {
  UINT id;  // 0 for a separator
  const wchar_t* text;
};

// The texts are copied by the menu. The popup belongs to the caller until it is attached to a bar.
HMENU BuildPopup(std::initializer_list<MenuItem> items) {
  HMENU menu = CreatePopupMenu();
  for (const MenuItem& item : items) {
    if (item.id == 0) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu, MF_STRING, item.id, item.text);
    }
  }
  return menu;
}

}  // namespace

HMENU CreateMainMenuBar() {
  // Shortcut texts only, here and below: the keys act through the list's own key handling.
  HMENU file = BuildPopup({{IDM_NEW_LIST, L"新建列表\tCtrl+N"},
                           {IDM_OPEN_LIST, L"打开列表文件\tCtrl+O"},
                           {IDM_COMPARE_LISTS, L"比较列表…"},
                           {IDM_VERIFY_FOLDER, L"校验文件夹…"},
                           {IDM_SAVE_LIST, L"保存列表文件\tCtrl+S"},
                           {IDM_SAVE_LIST_AS, L"列表另存为"},
                           {IDM_SIGN_LIST, L"签名列表…"},
                           {IDM_MAKE_KEY, L"生成签名密钥…"},
                           {0, nullptr},
                           {IDM_CLOSE_LIST, L"关闭列表文件"},
                           {0, nullptr},
                           {IDM_EXPORT_LIBRARY, L"导出DLL文件"},
                           {IDM_LIBRARY_HELP, L"DLL使用说明"},
                           {0, nullptr},
                           {IDM_EXIT, L"退出程序"}});
  // These texts last only until the menu first opens, when RefreshEditMenu replaces them.
  HMENU edit = BuildPopup({{IDM_UNDO, L"撤销\tCtrl+Z"}, {IDM_REDO, L"重做\tCtrl+Y"}});
  HMENU bar = CreateMenu();
  // MF_POPUP passes the popup's handle in place of an id and hands it to the bar, which destroys
  // it along with itself.
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"文件");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"编辑");
  return bar;
}

void RefreshEditMenu(HMENU menu, const AppState& state) {
  // WM_INITMENUPOPUP comes for other popups too; -1 means this one has no undo item. One test is
  // enough, as undo and redo sit in the same popup.
  if (GetMenuState(menu, IDM_UNDO, MF_BYCOMMAND) == static_cast<UINT>(-1)) return;
  auto show = [menu](UINT id, bool possible, const std::string& text, const wchar_t* keys) {
    // ModifyMenuW replaces the whole text, so the shortcut after the tab has to be added again
    // each time.
    const std::wstring label = Utf8ToWide(text) + keys;
    ModifyMenuW(menu, id, MF_BYCOMMAND | MF_STRING | (possible ? MF_ENABLED : MF_GRAYED), id, label.c_str());
  };
  show(IDM_UNDO, state.entries.NextUndo().has_value(), UndoMenuText(state), L"\tCtrl+Z");
  show(IDM_REDO, state.entries.NextRedo().has_value(), RedoMenuText(state), L"\tCtrl+Y");
}

HMENU CreateEntryListMenu() {
  // Its ids go to the same command handler as the bar's, so an id must mean the same command in
  // both.
  return BuildPopup({{IDM_DELETE_SELECTED, L"删除选中\tDel"},
                     {IDM_CLEANUP, L"高级删除"},
                     {0, nullptr},
                     {IDM_FIND, L"查找\tCtrl+F"},
                     {IDM_FIND_NEXT, L"查找下一个\tF3"},
                     {IDM_REPLACE, L"替换\tCtrl+H"},
                     {0, nullptr},
                     {IDM_SELECT_ALL, L"全选\tCtrl+A"},
                     {IDM_AUTO_FIT, L"自动列宽"}});
}

}  // namespace tarvelo
