// Everything the commands need from a window system. The Win32 layer implements it
// for the tool, the CLI for the console, and the tests with a scripted fake.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/work_report.h"
#include "model/difference_report.h"

namespace tarvelo {

// Differences names the report window the user works in: several may be open.
enum class WindowId { Main, Processing, TextExport, Cleanup, FindReplace, LibraryHelp, Differences };
inline constexpr std::size_t kWindowIdCount = 7;

enum class MessageIcon { Information, Error, Warning, Question };

// Absent fields take the dialog's own defaults, which differ from empty or zero ones.
struct SaveDialogRequest {
  WindowId owner = WindowId::Main;
  std::optional<std::string> initialFolder;
  std::optional<std::string> title;
  std::optional<std::string> defaultName;
  std::optional<std::string> filter;
  std::optional<int> filterIndex;
  std::optional<bool> keepFolder;
};

struct OpenDialogRequest {
  WindowId owner = WindowId::Main;
  std::optional<std::string> initialFolder;
  std::optional<std::string> title;
  std::optional<std::string> filter;
  std::optional<bool> keepFolder;
};

// What 签名列表… asks once the key file is chosen: its password (only for a key that has
// one, typed without echo) and the list's version and expiry in days, both optional, as
// typed. The version and the days come filled in with the values given last time.
struct SigningTermsRequest {
  std::string listPath;  // the list file that is signed, shown at the top
  bool askPassword = false;
  std::string password;  // the caller wipes it after use
  std::string version;
  std::string expiresInDays;
};

// What 生成签名密钥… asks once the key file is named: the new password twice, typed
// without echo, or that the key is to have none.
struct NewKeyPasswordRequest {
  bool noPassword = false;
  std::string password;  // the caller wipes both after use
  std::string repeated;
};

// Its status text is the main window's status bar; Pump lets pending window events run.
class UiPort : public WorkReport {
 public:
  // The status text as last set, which an undo gives back with the rows.
  virtual std::string StatusText() const { return {}; }
  virtual void ShowMessage(WindowId owner, std::string_view text, std::string_view caption,
                           MessageIcon icon) = 0;
  // Yes/No question; true for Yes. With focusNo the question opens with No focused,
  // so Enter answers No.
  virtual bool AskYesNo(WindowId owner, std::string_view text, std::string_view caption,
                        MessageIcon icon, bool focusNo = false) = 0;
  // The chosen path, or the empty text on cancel.
  virtual std::string ShowSaveFileDialog(const SaveDialogRequest& request) = 0;
  virtual std::string ShowOpenFileDialog(const OpenDialogRequest& request) = 0;
  // The system's folder chooser with a path box; the chosen folder, or the empty text on
  // cancel, as always in a port without windows.
  virtual std::string ShowFolderDialog(WindowId owner, std::string_view title) {
    (void)owner;
    (void)title;
    return {};
  }
  // Fits the columns of the update list to its texts; nothing outside the window.
  virtual void AutoFitColumns() = 0;
  // Opens a tool window owned by the main window (not modal).
  virtual void OpenWindow(WindowId window) = 0;
  // 查找下一个 of the open find window, with the settings its controls hold now. False
  // when no find window is open, as always in a port without windows.
  virtual bool FindNextInFindWindow() { return false; }
  // Shows the signing box over the main window; false when it is cancelled, as always in
  // a port without windows.
  virtual bool AskSigningTerms(SigningTermsRequest&) { return false; }
  // Shows the new key's password box over the main window; false when it is cancelled, as
  // always in a port without windows.
  virtual bool AskNewKeyPassword(NewKeyPasswordRequest&) { return false; }
  // Runs work, which touches neither the port nor the state, while the user is shown that
  // the tool is busy with the status text; the windows keep painting meanwhile. The status
  // text is given back afterwards.
  virtual void RunWhileBusy(std::string_view statusText, const std::function<void()>& work) {
    const std::string before = StatusText();
    SetStatusText(statusText);
    work();
    SetStatusText(before);
  }
  // Opens a window over the main window that shows the report (not modal); nothing in a
  // port without windows.
  virtual void ShowDifferences(DifferenceReport report) { (void)report; }
};

}  // namespace tarvelo
