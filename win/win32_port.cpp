/*
 * Carries out the commands' requests on the desktop: status texts, message boxes, dialogs, tool
 * windows and long work. Status text and progress are stored first and drawn at most once per
 * kStatusTextInterval, with a timer for the last of them; the message boxes and file dialogs draw
 * what is pending before they open. A running command calls Pump, which dispatches waiting
 * messages and answers false once the command should stop. After a quit was seen, closing_ makes
 * the later requests for a box, dialog or window return at once with a negative or empty answer.
 */
#include "win/win32_port.h"

#include <commctrl.h>

#include <utility>

#include "common/run_pumping.h"
#include "common/utf8.h"
#include "model/status_texts.h"
#include "win/auto_fit_columns.h"
#include "win/file_dialogs.h"
#include "win/folder_dialog.h"
#include "win/new_key_password_box.h"
#include "win/signing_terms_box.h"
#include "win/status_parts.h"
#include "win/window_classes.h"

namespace tarvelo {
namespace {

UINT IconFlag(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return MB_ICONINFORMATION;
    case MessageIcon::Error: return MB_ICONERROR;
    case MessageIcon::Warning: return MB_ICONWARNING;
    case MessageIcon::Question: return MB_ICONQUESTION;
  }
  // A value outside the enumeration gives a box without an icon.
  return 0;
}

// Over the disabled main window and its children, which ask their parent first.
LRESULT CALLBACK WaitCursorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_SETCURSOR) {
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // TRUE ends the handling of WM_SETCURSOR, so neither the window's own procedure nor a child
    // sets another cursor.
    return TRUE;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

constexpr UINT_PTR kWaitCursorSubclass = 1;

}  // namespace

// A request can name a window that is not open; the main window then owns the box.
HWND Win32Port::OwnerWindow(WindowId owner) {
  HWND window = FindProgramWindow(owner);
  return window ? window : FindProgramWindow(WindowId::Main);
}

void Win32Port::SetStatusText(std::string_view text) {
  statusText_.assign(text);
  statusTextPending_ = true;
  ShowWithinInterval();
}

void Win32Port::SetProgress(const WorkProgress& progress) {
  auto shown = [](const WorkProgress& figures) { return figures.total > 0 || figures.walking; };
  // Nothing is drawn while there was and is nothing to show. The change from shown to not shown
  // passes, since it has to take the progress part away.
  if (!shown(progress) && !shown(progress_)) return;
  // The time left counts from the first figure that knows its total.
  if (progress.total > 0 && progress_.total <= 0) progressSince_ = Clock::now();
  progress_ = progress;
  progressPending_ = true;
  ShowWithinInterval();
}

void Win32Port::ShowWithinInterval() {
  // A fast loop may set hundreds of texts within one interval: the first is drawn if the interval
  // has passed, and of the rest only the latest is kept for the timer or the next call after it.
  if (Clock::now() - lastStatusText_ >= kStatusTextInterval) {
    ShowPendingStatusText();
  } else if (!statusTimerSet_) {
    // Shows the last text of a loop that ends before the interval is over.
    statusTimerSet_ = SetTimer(FindProgramWindow(WindowId::Main), kStatusTextTimer,
                               static_cast<UINT>(kStatusTextInterval.count()), nullptr) != 0;
  }
}

void Win32Port::ShowPendingStatusText() {
  // Taken first: the status bar's own handler calls back here.
  const bool text = std::exchange(statusTextPending_, false);
  const bool progress = std::exchange(progressPending_, false);
  if (!text && !progress) return;
  HWND main = FindProgramWindow(WindowId::Main);
  // The drawing below covers what the timer was set for; the flag lets the next early text set it
  // again.
  if (statusTimerSet_) {
    KillTimer(main, kStatusTextTimer);
    statusTimerSet_ = false;
  }
  HWND status = GetDlgItem(main, kStatusBarId);
  if (status && text) {
    // Sent directly, without fitting the parts again: their edges do not depend on the first
    // part's text.
    SendMessageW(status, SB_SETTEXTW, kCommandStatusPart, reinterpret_cast<LPARAM>(Utf8ToWide(statusText_).c_str()));
  }
  if (status && progress) {
    const std::chrono::duration<double> elapsed = Clock::now() - progressSince_;
    const std::string shown =
        progress_.total > 0 || progress_.walking ? FormatWorkProgress(progress_, elapsed.count()) : "";
    // An empty text removes the progress part.
    SetStatusPartText(status, kProgressStatusPart, Utf8ToWide(shown));
  }
  lastStatusText_ = Clock::now();
}

// Cheap enough to call from a tight loop: within kPumpInterval of the last pump it only checks
// whether to stop. A cancel is reported before that check, so it is not delayed by the interval.
bool Win32Port::Pump() {
  if (closing_ || state_.CancelRequested) return false;
  if (Clock::now() - lastPump_ < kPumpInterval) return true;
  if (statusTextPending_ && Clock::now() - lastStatusText_ >= kStatusTextInterval) ShowPendingStatusText();
  return PumpNow();
}

// Dispatches until the queue is empty, whatever the time since the last pump. Handlers run inside
// the command that pumps, so they can change the state it works on or pump again themselves.
bool Win32Port::PumpNow() {
  if (closing_) return false;
  ++pumpDepth_;
  MSG msg;
  while (!closing_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the outer loop
      // Ends this loop and, through closing_, any pump further out on the stack.
      closing_ = true;
      break;
    }
    if (IsCancelKey(msg)) {
      state_.CancelRequested = true;
      // The key is used up here and reaches no window; the rest of the queue is still dispatched
      // before false is returned.
      continue;
    }
    if (!RouteDialogKeys(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  --pumpDepth_;
  // Timed from the end, so that slow handlers do not use up the interval before the command gets
  // to work.
  lastPump_ = Clock::now();
  return !closing_ && !state_.CancelRequested;
}

// Esc cancels only a running Verify, and only when the key went to the main window or one of its
// children; in other windows it keeps its usual meaning.
bool Win32Port::IsCancelKey(const MSG& msg) const {
  return msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && state_.RunningJob == Job::Verify &&
         GetAncestor(msg.hwnd, GA_ROOT) == FindProgramWindow(WindowId::Main);
}

void Win32Port::ShowMessage(WindowId owner, std::string_view text, std::string_view caption,
                            MessageIcon icon) {
  if (closing_) return;
  // The command stands still while the box is open, so its latest text is drawn first.
  ShowPendingStatusText();
  MessageBoxW(OwnerWindow(owner), Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), MB_OK | IconFlag(icon));
}

bool Win32Port::AskYesNo(WindowId owner, std::string_view text, std::string_view caption, MessageIcon icon,
                         bool focusNo) {
  if (closing_) return false;
  ShowPendingStatusText();
  // The second button as default opens the box with 否 focused, so Enter answers No.
  UINT flags = MB_YESNO | IconFlag(icon) | (focusNo ? MB_DEFBUTTON2 : MB_DEFBUTTON1);
  return MessageBoxW(OwnerWindow(owner), Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), flags) == IDYES;
}

std::string Win32Port::ShowSaveFileDialog(const SaveDialogRequest& request) {
  if (closing_) return {};
  ShowPendingStatusText();
  // The qualified name reaches the free function; unqualified, the member of the same name would
  // hide it.
  return tarvelo::ShowSaveFileDialog(OwnerWindow(request.owner), request);
}

std::string Win32Port::ShowOpenFileDialog(const OpenDialogRequest& request) {
  if (closing_) return {};
  ShowPendingStatusText();
  return tarvelo::ShowOpenFileDialog(OwnerWindow(request.owner), request);
}

std::string Win32Port::ShowFolderDialog(WindowId owner, std::string_view title) {
  if (closing_) return {};
  ShowPendingStatusText();
  return tarvelo::ShowFolderDialog(OwnerWindow(owner), title);
}

void Win32Port::AutoFitColumns() {
  HWND list = GetDlgItem(FindProgramWindow(WindowId::Main), kEntryListId);
  // The overload that reads the texts from the entries is used, not from the control.
  if (list) tarvelo::AutoFitColumns(list, state_.entries);
}

void Win32Port::OpenWindow(WindowId window) {
  if (closing_) return;
  // The table is indexed by the WindowId's value; a window without an opener is passed over.
  const WindowOpener& open = openers_.windows[static_cast<std::size_t>(window)];
  if (open) open(FindProgramWindow(WindowId::Main), state_, *this);
}

bool Win32Port::FindNextInFindWindow() {
  HWND find = FindProgramWindow(WindowId::FindReplace);
  // False tells the caller that no open find window took the request.
  if (!find || closing_) return false;
  SendMessageW(find, kFindNextMessage, 0, 0);
  return true;
}

bool Win32Port::AskSigningTerms(SigningTermsRequest& request) {
  if (closing_) return false;
  return AskSigningTermsBox(OwnerWindow(WindowId::Main), request);
}

void Win32Port::ShowDifferences(DifferenceReport report) {
  if (closing_ || !openers_.differences) return;
  ShowPendingStatusText();
  openers_.differences(FindProgramWindow(WindowId::Main), std::move(report), *this);
}

bool Win32Port::AskNewKeyPassword(NewKeyPasswordRequest& request) {
  if (closing_) return false;
  return AskNewKeyPasswordBox(OwnerWindow(WindowId::Main), request);
}

// Runs work with the main window disabled and under a wait cursor while messages are still pumped,
// then restores the status text that stood before.
void Win32Port::RunWhileBusy(std::string_view statusText, const std::function<void()>& work) {
  HWND main = FindProgramWindow(WindowId::Main);
  const std::string before = statusText_;
  SetStatusText(statusText);
  // Drawn at once, as the interval could otherwise hold the text back until the work is under way.
  ShowPendingStatusText();
  // EnableWindow returns nonzero if the window was already disabled. disabled is thus true only
  // when this call did it, and a window that someone else disabled stays so at the end.
  const bool disabled = main != nullptr && !EnableWindow(main, FALSE);
  const bool subclassed = main != nullptr && SetWindowSubclass(main, WaitCursorProc, kWaitCursorSubclass, 0);
  // The subclass acts only on the next WM_SETCURSOR, so the cursor is also set directly for a
  // mouse that does not move.
  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  // Once the window is closing nothing more is dispatched; the work is still waited for.
  RunPumping(*this, work);
  SetCursor(cursor);
  if (subclassed) RemoveWindowSubclass(main, WaitCursorProc, kWaitCursorSubclass);
  if (disabled) EnableWindow(main, TRUE);
  SetStatusText(before);
  ShowPendingStatusText();
}

}  // namespace tarvelo
