/*
 * Builds the table through which the port opens the program's tool windows. Windows picked by a
 * WindowId get one function each in an array indexed by that id, while the differences window has
 * a member of its own because it also needs a report. wWinMain passes the finished table to the
 * port when it constructs it.
 */
#include "app/win/window_openers.h"

#include "app/win/differences_window.h"
#include "app/win/text_export_window.h"
#include "companion/win/library_help_window.h"
#include "app/processing/win/processing_window.h"
#include "tools/win/cleanup_window.h"
#include "tools/win/find_replace_window.h"
#include "win/window_classes.h"

namespace tarvelo {

Win32Port::WindowOpeners ProgramWindowOpeners() {
  Win32Port::WindowOpeners openers;
  // The explicit reference return type lets the assignments below write into openers itself; a
  // returned copy would lose them.
  auto slot = [&openers](WindowId id) -> Win32Port::WindowOpener& {
    return openers.windows[static_cast<std::size_t>(id)];
  };
  slot(WindowId::Processing) = [](HWND main, AppState& state, Win32Port& port) {
    OpenProcessingWindow(main, state, port);
  };
  slot(WindowId::LibraryHelp) = [](HWND main, AppState&, Win32Port&) { OpenLibraryHelpWindow(main); };
  slot(WindowId::TextExport) = [](HWND main, AppState& state, Win32Port& port) {
    OpenTextExportWindow(main, state, port);
  };
  slot(WindowId::Cleanup) = [](HWND main, AppState& state, Win32Port& port) {
    OpenCleanupWindow(main, state, port);
  };
  slot(WindowId::FindReplace) = [](HWND main, AppState& state, Win32Port& port) {
    // An open window only switches its tab.
    if (HWND open = FindProgramWindow(WindowId::FindReplace)) {
      SelectFindReplaceTab(open, state.FindReplaceTab);
    } else {
      OpenFindReplaceWindow(main, state, port);
    }
  };
  // The report arrives by value and is moved on, so its contents are handed over to the window.
  openers.differences = [](HWND main, DifferenceReport report, Win32Port& port) {
    OpenDifferencesWindow(main, std::move(report), port);
  };
  return openers;
}

}  // namespace tarvelo
