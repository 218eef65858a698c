// The UI port of the CLI: no window, so progress is dropped, messages go to stderr,
// questions are answered No and dialogs are cancelled.
#pragma once

#include <iosfwd>

#include "model/ui_port.h"

namespace tarvelo::cli {

class ConsolePort : public UiPort {
 public:
  explicit ConsolePort(std::ostream& err) : err_(err) {}

  void SetStatusText(std::string_view) override {}
  bool Pump() override { return true; }
  // The text with its CR LF line breaks as plain line breaks.
  void ShowMessage(WindowId owner, std::string_view text, std::string_view caption,
                   MessageIcon icon) override;
  bool AskYesNo(WindowId, std::string_view, std::string_view, MessageIcon,
                bool /*focusNo*/ = false) override {
    return false;
  }
  std::string ShowSaveFileDialog(const SaveDialogRequest&) override { return {}; }
  std::string ShowOpenFileDialog(const OpenDialogRequest&) override { return {}; }
  void AutoFitColumns() override {}
  void OpenWindow(WindowId) override {}

 private:
  std::ostream& err_;
};

}  // namespace tarvelo::cli
