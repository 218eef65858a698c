// The UI port of the desktop tool: the main window's status bar, the event pump, message
// boxes, the file dialogs and the tool windows.
#pragma once

#include <windows.h>

#include "app/app_state.h"
#include "app/ui_port.h"

namespace tarvelo {

class Win32Port : public UiPort {
 public:
  explicit Win32Port(AppState& state) : state_(state) {}

  void SetStatusText(std::string_view text) override;
  bool Pump() override;
  void ShowMessage(WindowId owner, std::string_view text, std::string_view caption, MessageIcon icon) override;
  bool AskYesNo(WindowId owner, std::string_view text, std::string_view caption, MessageIcon icon,
                bool focusNo = false) override;
  std::string ShowSaveFileDialog(const SaveDialogRequest& request) override;
  std::string ShowOpenFileDialog(const OpenDialogRequest& request) override;
  void AutoFitColumns() override;
  void OpenWindow(WindowId window) override;

  // The main window's close was granted. From then on Pump returns false at once and
  // nothing more is asked or shown; the window goes once no loop is running.
  void BeginClosing() { closing_ = true; }
  bool IsClosing() const { return closing_; }
  // True while a loop of a command is letting events run, so a handler that runs now
  // has that loop below it on the stack.
  bool InsideLoop() const { return pumpDepth_ > 0; }

  // The window a message of that owner belongs to; the main window when it is not open.
  static HWND OwnerWindow(WindowId owner);

 private:
  AppState& state_;
  bool closing_ = false;
  int pumpDepth_ = 0;
};

}  // namespace tarvelo
