#include "win/window_classes.h"

#include <cwchar>

namespace tarvelo {
namespace {

struct Search {
  const wchar_t* className;
  HWND found;
};

BOOL CALLBACK MatchClass(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  wchar_t name[64];
  if (GetClassNameW(hwnd, name, 64) > 0 && wcscmp(name, search->className) == 0) {
    search->found = hwnd;
    // FALSE ends the enumeration at the first match; without one, found stays nullptr.
    return FALSE;
  }
  return TRUE;
}

bool HasClass(HWND hwnd, const wchar_t* className) {
  wchar_t name[64];
  return GetClassNameW(hwnd, name, 64) > 0 && wcscmp(name, className) == 0;
}

}  // namespace

const wchar_t* WindowClassOf(WindowId id) {
  switch (id) {
    case WindowId::Main: return kMainWindowClass;
    case WindowId::Processing: return kProcessingWindowClass;
    case WindowId::TextExport: return kTextExportWindowClass;
    case WindowId::Cleanup: return kCleanupWindowClass;
    case WindowId::FindReplace: return kFindReplaceWindowClass;
    case WindowId::LibraryHelp: return kLibraryHelpWindowClass;
    case WindowId::Differences: return kDifferencesWindowClass;
  }
  return kMainWindowClass;
}

HWND FindProgramWindow(WindowId id) {
  Search search{WindowClassOf(id), nullptr};
  EnumThreadWindows(GetCurrentThreadId(), MatchClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool RouteDialogKeys(MSG& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST || !msg.hwnd) return false;
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  if (!root) return false;
  for (const wchar_t* dialogLike : {kProcessingWindowClass, kTextExportWindowClass, kCleanupWindowClass,
                                    kFindReplaceWindowClass, kDifferencesWindowClass}) {
    if (HasClass(root, dialogLike)) return IsDialogMessageW(root, &msg) != FALSE;
  }
  return false;
}

}  // namespace tarvelo
