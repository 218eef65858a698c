// Support for the tests that drive the real windows: a port that answers questions and
// dialogs from a script (or shows the real boxes), a fixture that owns the main window,
// and helpers that read controls back and build input the way the system delivers it.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/win/window_openers.h"
#include "model/app_state.h"
#include "win/win32_port.h"
#include "tests/fake_ui_port.h"

namespace tarvelo::testing {

class ScriptedPort : public Win32Port {
 public:
  using Win32Port::Win32Port;

  bool Pump() override;
  void ShowMessage(WindowId owner, std::string_view text, std::string_view caption, MessageIcon icon) override;
  bool AskYesNo(WindowId owner, std::string_view text, std::string_view caption, MessageIcon icon,
                bool focusNo) override;
  std::string ShowSaveFileDialog(const SaveDialogRequest& request) override;
  std::string ShowOpenFileDialog(const OpenDialogRequest& request) override;
  // Answered from dialogPaths as the file dialogs are.
  std::string ShowFolderDialog(WindowId owner, std::string_view title) override;

  // Script
  bool realMessageBoxes = false;  // questions and messages go to real message boxes
  std::deque<bool> answers;       // unscripted questions are answered No
  std::deque<std::string> dialogPaths;
  std::deque<std::function<void()>> duringPump;  // an empty action lets its pump pass as usual

  // Record
  std::vector<RecordedMessage> messages;
  std::vector<SaveDialogRequest> saveRequests;
  std::vector<OpenDialogRequest> openRequests;
  std::vector<std::string> folderTitles;
  int pumpCount = 0;
  int falsePumps = 0;
};

class GuiTest : public ::testing::Test {
 protected:
  void TearDown() override;

  // Creates and shows the main window; the list argument is loaded on activation.
  void OpenMain(std::optional<std::string> listArgument = std::nullopt);
  void AddRows(int count);  // rows named row0, row1, ...

  HWND List() const;
  std::string StatusText() const;
  int ListRowCount() const;
  std::string ListCell(HWND list, int row, int column) const;
  std::vector<int> ListSelection(HWND list) const;
  void SelectInList(HWND list, int row, bool selected = true) const;
  std::vector<std::string> FileNames() const;

  AppState state;
  ScriptedPort port{state, ProgramWindowOpeners()};
  HWND main = nullptr;
};

// While it lives, windows of that class fail at WM_CREATE, after their own handler.
class ScopedCreationFailure {
 public:
  explicit ScopedCreationFailure(const wchar_t* className);
  ~ScopedCreationFailure();
  ScopedCreationFailure(const ScopedCreationFailure&) = delete;
  ScopedCreationFailure& operator=(const ScopedCreationFailure&) = delete;
};

// Lets every pending message run.
void PumpPending();
// Pumps until done() holds or about two seconds have passed; returns done().
bool PumpUntil(const std::function<bool()>& done);

// A drop as the shell delivers it: an HDROP in global memory with wide paths.
HDROP MakeDrop(const std::vector<std::string>& paths);

// Sends a key press to a window with the given modifier keys held (Ctrl 1, Shift 2, Alt 4).
void PressKey(HWND window, WPARAM keyCode, int modifiers);

// A key press (no modifiers) as the program's message loop delivers it to target: a
// dialog-like tool window takes it through its dialog keys first.
void PressKeyInLoop(HWND target, WPARAM keyCode);

int ColumnWidth(HWND list, int column);
// Width of a text in the list's font, as the column fitting measures it.
int TextWidth(HWND list, const std::wstring& text);

// What an open message box shows, and the window that owns it.
struct MessageBoxSeen {
  std::string caption;
  std::string text;
  HWND owner = nullptr;
};
MessageBoxSeen ReadMessageBox(HWND box);

// Seconds between two readings of the performance counter, for the timing runs.
double Seconds(LARGE_INTEGER from, LARGE_INTEGER to);

// Runs action once a top-level dialog box (class #32770) of this thread shows, from a
// timer that fires inside the dialog's own modal loop.
void WhenDialogShows(std::function<void(HWND dialog)> action);

}  // namespace tarvelo::testing
