#include "app/win/main_menu.h"

#include <initializer_list>

namespace tarvelo {
namespace {

struct MenuItem {
  UINT id;  // 0 for a separator
  const wchar_t* text;
};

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
                           {IDM_SAVE_LIST, L"保存列表文件\tCtrl+S"},
                           {IDM_SAVE_LIST_AS, L"列表另存为"},
                           {0, nullptr},
                           {IDM_CLOSE_LIST, L"关闭列表文件"},
                           {0, nullptr},
                           {IDM_EXPORT_LIBRARY, L"导出DLL文件"},
                           {IDM_LIBRARY_HELP, L"DLL使用说明"},
                           {0, nullptr},
                           {IDM_EXIT, L"退出程序"}});
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"文件");
  return bar;
}

HMENU CreateEntryListMenu() {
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
