// A box the command that opened it waits on, as on a dialog box: its buttons answer it,
// closing it cancels, and the command gets the answer once it is gone.
#pragma once

#include <windows.h>

#include <memory>

#include "win/window_base.h"

namespace tarvelo {

// Where a box puts its answer; it outlives the box.
struct BoxOutcome {
  bool closed = false;
  bool accepted = false;
};

class AnswerBox : public WindowBase {
 public:
  explicit AnswerBox(BoxOutcome& outcome) : outcome_(outcome) {}
  ~AnswerBox() override { outcome_.closed = true; }

 protected:
  virtual void OnCreate() = 0;
  // A click on a control, or IDCANCEL for a close request. Sets outcome_.accepted and
  // closes the box when it answers.
  virtual void OnCommand(UINT id) = 0;

  BoxOutcome& outcome_;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) final;
};

// Opens box over owner and waits until it is closed; true when it was accepted. A quit
// belongs to the program's own loop: it is put back and the box closed as if cancelled.
bool AskInBox(std::unique_ptr<AnswerBox> box, const BoxOutcome& outcome, const WindowFrame& frame, HWND owner);

// Blanks of the same length over an edit control's text, so that a password typed into
// it does not stay in the control's memory after the box closes.
void WipeEditText(HWND edit);

}  // namespace tarvelo
