// The desktop tool's entry: the main window and the one message loop.
#include <windows.h>
#include <shellapi.h>
#include <objbase.h>

#include <optional>
#include <string>

#include "model/app_state.h"
#include "app/win/main_window.h"
#include "app/win/window_openers.h"
#include "win/win32_port.h"
#include "win/window_classes.h"
#include "common/utf8.h"

namespace {

// The first argument after the program's own path; the quotes of a quoted argument
// are not part of it, and further arguments are ignored.
std::optional<std::string> ListFileArgument() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::optional<std::string> first;
  if (arguments && count > 1) first = tarvelo::WideToUtf8(arguments[1]);
  LocalFree(arguments);
  return first;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
  OleInitialize(nullptr);  // the folder chooser and the shell's drag and drop need it
  tarvelo::AppState state;
  tarvelo::Win32Port port(state, tarvelo::ProgramWindowOpeners());
  HWND main = tarvelo::OpenMainWindow(state, port, ListFileArgument(), showCommand);
  if (!main) return 1;
  MSG msg;
  while (IsWindow(main) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (tarvelo::RouteDialogKeys(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  OleUninitialize();
  return 0;
}
