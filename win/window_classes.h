// The window classes of the program and the lookup of its open windows by WindowId.
// Every window of the program lives on the one UI thread, so a window is found among
// that thread's top-level windows by its class; no registry has to be kept in step.
#pragma once

#include <windows.h>

#include "model/ui_port.h"

namespace tarvelo {

inline constexpr wchar_t kMainWindowClass[] = L"TarveloMainWindow";
inline constexpr wchar_t kProcessingWindowClass[] = L"TarveloProcessingWindow";
inline constexpr wchar_t kTextExportWindowClass[] = L"TarveloTextExportWindow";
inline constexpr wchar_t kCleanupWindowClass[] = L"TarveloCleanupWindow";
inline constexpr wchar_t kFindReplaceWindowClass[] = L"TarveloFindReplaceWindow";
inline constexpr wchar_t kLibraryHelpWindowClass[] = L"TarveloLibraryHelpWindow";
inline constexpr wchar_t kDifferencesWindowClass[] = L"TarveloDifferencesWindow";

// Asks the find window for its 查找下一个, with the settings its controls hold. Above the
// messages the windows keep to themselves (from WM_APP + 1).
inline constexpr UINT kFindNextMessage = WM_APP + 100;

// The main window's children that the port reads and writes.
inline constexpr int kEntryListId = 1001;
inline constexpr int kStatusBarId = 1002;

const wchar_t* WindowClassOf(WindowId id);

// The open window of that kind on this thread, or nullptr.
HWND FindProgramWindow(WindowId id);

// Tool windows that behave as dialogs take Tab, Enter and Esc through IsDialogMessage:
// Enter where no button has the focus arrives as IDOK, Esc as IDCANCEL.
// Returns true when the message was consumed.
bool RouteDialogKeys(MSG& msg);

}  // namespace tarvelo
