// A scripted UiPort for tests: records every call and answers questions and dialogs
// from queues the test fills. Actions queued for a pump run "during" that pump, so
// tests can change the list in the middle of a loop.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/ui_port.h"

namespace tarvelo::testing {

struct RecordedMessage {
  WindowId owner;
  std::string text;
  std::string caption;
  MessageIcon icon;
  bool question = false;
  bool focusNo = false;
  std::string statusWhenShown;  // the status text at the time the box came up
};

class FakeUiPort : public UiPort {
 public:
  std::string StatusText() const override { return statusText; }
  void SetStatusText(std::string_view text) override {
    statusText = std::string(text);
    statusHistory.push_back(statusText);
  }
  void SetProgress(const WorkProgress& progress) override { progressHistory.push_back(progress); }

  bool Pump() override {
    ++pumpCount;
    if (!duringPump.empty()) {
      auto action = std::move(duringPump.front());
      duringPump.pop_front();
      action();
    }
    return !closing;
  }

  void ShowMessage(WindowId owner, std::string_view text, std::string_view caption,
                   MessageIcon icon) override {
    messages.push_back({owner, std::string(text), std::string(caption), icon, false, false, statusText});
  }

  bool AskYesNo(WindowId owner, std::string_view text, std::string_view caption, MessageIcon icon,
                bool focusNo) override {
    messages.push_back({owner, std::string(text), std::string(caption), icon, true, focusNo, statusText});
    if (answers.empty()) return false;  // an unscripted question is answered like Enter on No
    bool answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::string ShowSaveFileDialog(const SaveDialogRequest& request) override {
    saveRequests.push_back(request);
    return NextDialogPath();
  }

  std::string ShowOpenFileDialog(const OpenDialogRequest& request) override {
    openRequests.push_back(request);
    return NextDialogPath();
  }

  std::string ShowFolderDialog(WindowId owner, std::string_view title) override {
    folderRequests.push_back({owner, std::string(title)});
    if (folderPaths.empty()) return {};
    std::string path = folderPaths.front();
    folderPaths.pop_front();
    return path;
  }

  void AutoFitColumns() override { ++autoFitCount; }

  void OpenWindow(WindowId window) override { openedWindows.push_back(window); }

  bool FindNextInFindWindow() override {
    if (!findWindowOpen) return false;
    ++findNextCount;
    return true;
  }

  // The signing box: records what it offered, then answers with the next scripted
  // values, or cancels when there are none.
  bool AskSigningTerms(SigningTermsRequest& request) override {
    signingRequests.push_back(request);
    if (signingAnswers.empty()) return false;
    const SigningTermsRequest& answer = signingAnswers.front();
    request.password = answer.password;
    request.version = answer.version;
    request.expiresInDays = answer.expiresInDays;
    signingAnswers.pop_front();
    return true;
  }

  // The new key's password box: answers with the next scripted values, or cancels when
  // there are none.
  bool AskNewKeyPassword(NewKeyPasswordRequest& request) override {
    ++newKeyPasswordAsks;
    if (newKeyPasswordAnswers.empty()) return false;
    request = newKeyPasswordAnswers.front();
    newKeyPasswordAnswers.pop_front();
    return true;
  }

  void ShowDifferences(DifferenceReport report) override { reports.push_back(std::move(report)); }

  // Script
  std::deque<bool> answers;
  std::deque<std::string> dialogPaths;  // an empty string is a cancel
  std::deque<std::string> folderPaths;  // the folder dialog's answers; an empty string is a cancel
  std::deque<std::function<void()>> duringPump;
  bool closing = false;
  bool findWindowOpen = false;
  std::deque<SigningTermsRequest> signingAnswers;
  std::deque<NewKeyPasswordRequest> newKeyPasswordAnswers;

  // Record
  std::string statusText;
  std::vector<std::string> statusHistory;
  std::vector<WorkProgress> progressHistory;
  std::vector<RecordedMessage> messages;
  std::vector<SaveDialogRequest> saveRequests;
  std::vector<OpenDialogRequest> openRequests;
  std::vector<std::pair<WindowId, std::string>> folderRequests;  // owner and title
  std::vector<WindowId> openedWindows;
  std::vector<SigningTermsRequest> signingRequests;
  std::vector<DifferenceReport> reports;  // what ShowDifferences was given
  int pumpCount = 0;
  int autoFitCount = 0;
  int findNextCount = 0;
  int newKeyPasswordAsks = 0;

 private:
  std::string NextDialogPath() {
    if (dialogPaths.empty()) return {};
    std::string path = dialogPaths.front();
    dialogPaths.pop_front();
    return path;
  }
};

// A tool window's own report: records what a run shows in the window, and pumps through
// the port as the windows do, so the port's script and closing still apply.
class FakeWindowReport : public WorkReport {
 public:
  explicit FakeWindowReport(FakeUiPort& port) : port_(port) {}

  void SetStatusText(std::string_view text) override { statusTexts.emplace_back(text); }
  void SetProgress(const WorkProgress& progress) override {
    progressTexts.push_back(std::to_string(progress.done) + "/" + std::to_string(progress.total));
  }
  bool Pump() override { return port_.Pump(); }

  std::vector<std::string> statusTexts;
  std::vector<std::string> progressTexts;  // "done/total"

 private:
  FakeUiPort& port_;
};

}  // namespace tarvelo::testing
