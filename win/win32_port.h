// The UI port of the desktop tool: the main window's status bar, the event pump, message
// boxes, the file dialogs and the tool windows.
#pragma once

#include <windows.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

// The main window's timer that shows a status text held back by SetStatusText.
inline constexpr UINT_PTR kStatusTextTimer = 2;

// The loops of the commands call SetStatusText and Pump once per row. Under Wine each
// status bar update and each empty look at the queue is a round trip to the server,
// which made a list of 5,000 rows take tens of seconds to load; so both only do the
// work when it can matter to the user: the status bar takes a new text at most every
// kStatusTextInterval (the latest one always ends up there), and the queue is looked at
// at most every kPumpInterval, still well within what a user notices.
class Win32Port : public UiPort {
 public:
  // Opens one kind of tool window, owned by the main window. The windows live on
  // floors above the port, so the program hands their openers over at start-up.
  using WindowOpener = std::function<void(HWND owner, AppState& state, Win32Port& port)>;
  // Opens a new window of differences, which holds the report.
  using DifferencesOpener = std::function<void(HWND owner, DifferenceReport report, Win32Port& port)>;
  struct WindowOpeners {
    std::array<WindowOpener, kWindowIdCount> windows;
    DifferencesOpener differences;
  };

  explicit Win32Port(AppState& state, WindowOpeners openers = {})
      : state_(state), openers_(std::move(openers)) {}

  void SetStatusText(std::string_view text) override;
  std::string StatusText() const override { return statusText_; }
  // Shows how far a run has come in the status bar's progress part, held back as the
  // status text is; a progress without total takes the part away.
  void SetProgress(const WorkProgress& progress) override;
  bool Pump() override;
  void ShowMessage(WindowId owner, std::string_view text, std::string_view caption, MessageIcon icon) override;
  bool AskYesNo(WindowId owner, std::string_view text, std::string_view caption, MessageIcon icon,
                bool focusNo = false) override;
  std::string ShowSaveFileDialog(const SaveDialogRequest& request) override;
  std::string ShowOpenFileDialog(const OpenDialogRequest& request) override;
  std::string ShowFolderDialog(WindowId owner, std::string_view title) override;
  void AutoFitColumns() override;
  void OpenWindow(WindowId window) override;
  bool FindNextInFindWindow() override;
  bool AskSigningTerms(SigningTermsRequest& request) override;
  bool AskNewKeyPassword(NewKeyPasswordRequest& request) override;
  // The work runs on a thread of its own while this one keeps the windows painting; the
  // main window is disabled meanwhile, as under a modal box, and shows the wait cursor.
  void RunWhileBusy(std::string_view statusText, const std::function<void()>& work) override;
  void ShowDifferences(DifferenceReport report) override;

  // The main window's close was granted. From then on Pump returns false at once and
  // nothing more is asked or shown; the window goes once no loop is running.
  void BeginClosing() { closing_ = true; }
  bool IsClosing() const { return closing_; }
  // True while a loop of a command is letting events run, so a handler that runs now
  // has that loop below it on the stack.
  bool InsideLoop() const { return pumpDepth_ > 0; }

  // The window a message of that owner belongs to; the main window when it is not open.
  static HWND OwnerWindow(WindowId owner);

  // Puts a held-back status text and progress on the status bar: when the main window's
  // timer fires, and before anything reads or paints the status bar.
  void ShowPendingStatusText();

  static constexpr std::chrono::milliseconds kStatusTextInterval{40};
  static constexpr std::chrono::milliseconds kPumpInterval{4};

 protected:
  // Lets every pending event run now, whenever the last look at the queue was.
  bool PumpNow();

 private:
  using Clock = std::chrono::steady_clock;

  // Shows what is held back now when the last showing is an interval ago, else on the timer.
  void ShowWithinInterval();
  // Esc in the main window while a job that can be stopped runs: PumpNow asks the job to
  // stop (AppState::CancelRequested) and lets the key go no further.
  bool IsCancelKey(const MSG& msg) const;

  AppState& state_;
  WindowOpeners openers_;
  bool closing_ = false;
  int pumpDepth_ = 0;
  Clock::time_point lastPump_{};
  std::string statusText_;
  bool statusTextPending_ = false;
  bool statusTimerSet_ = false;
  Clock::time_point lastStatusText_{};
  WorkProgress progress_;
  bool progressPending_ = false;
  Clock::time_point progressSince_{};  // the first progress with a total since the last without
};

}  // namespace tarvelo
