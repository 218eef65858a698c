/*
 * Builds the box for a new key's password and copies what was typed into the caller's request when
 * it is accepted. Clicks and close requests both arrive in OnCommand, where the first answer is
 * taken, the edits are blanked and the box is closed. The two entries are handed over as typed,
 * without being compared here.
 */
#include "win/new_key_password_box.h"

#include <memory>

#include "win/answer_box.h"
#include "win/controls.h"

namespace tarvelo {
namespace {

constexpr DWORD kPasswordStyle = WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD;

class NewKeyPasswordBox : public AnswerBox {
 public:
  // request and outcome are held by reference and must outlive the box.
  NewKeyPasswordBox(NewKeyPasswordRequest& request, BoxOutcome& outcome) : AnswerBox(outcome), request_(request) {}

 private:
  void OnCreate() override {
    CreateControl(hwnd_, {L"STATIC", "私钥密码：", 0, 15, 18, 90, 20, -1});
    password_ = CreateControl(hwnd_, {L"EDIT", "", kPasswordStyle, 110, 15, 190, 22, IDC_NEW_KEY_PASSWORD,
                                      WS_EX_CLIENTEDGE});
    CreateControl(hwnd_, {L"STATIC", "再输入一次：", 0, 15, 50, 90, 20, -1});
    repeated_ = CreateControl(hwnd_, {L"EDIT", "", kPasswordStyle, 110, 47, 190, 22, IDC_NEW_KEY_REPEATED,
                                      WS_EX_CLIENTEDGE});
    noPassword_ = CreateControl(hwnd_, {L"BUTTON", "不设密码", WS_TABSTOP | BS_AUTOCHECKBOX, 110, 77, 190, 20,
                                        IDC_NEW_KEY_NO_PASSWORD});
    CreateControl(hwnd_, {L"BUTTON", "确定", kButtonStyle | BS_DEFPUSHBUTTON, 130, 107, 80, 25, IDOK});
    CreateControl(hwnd_, {L"BUTTON", "取消", kButtonStyle, 220, 107, 80, 25, IDCANCEL});
    // WM_CREATE is still being handled here; the edits exist already, so the focus can go to the
    // first.
    SetFocus(password_);
  }

  bool NoPasswordChecked() const { return SendMessageW(noPassword_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

  void OnCommand(UINT id) override {
    if (id == IDC_NEW_KEY_NO_PASSWORD) {
      // An automatic check box has changed its state before the click is reported, so this reads
      // the new state. Unchecking enables both edits again with their text intact.
      EnableWindow(password_, !NoPasswordChecked());
      EnableWindow(repeated_, !NoPasswordChecked());
      return;
    }
    if ((id != IDOK && id != IDCANCEL) || answered_) return;
    // Set before the box closes, so that a later click or WM_CLOSE cannot alter the answer.
    answered_ = true;
    if (id == IDOK) {
      request_.noPassword = NoPasswordChecked();
      // With the box checked, password and repeated keep what the request held before.
      if (!request_.noPassword) {
        request_.password = WindowTextUtf8(password_);
        request_.repeated = WindowTextUtf8(repeated_);
      }
      outcome_.accepted = true;
    }
    // After the texts are read, as blanking replaces them; a cancelled box is blanked too.
    WipeEditText(password_);
    WipeEditText(repeated_);
    Close();
  }

  NewKeyPasswordRequest& request_;
  HWND password_ = nullptr;
  HWND repeated_ = nullptr;
  HWND noPassword_ = nullptr;
  bool answered_ = false;
};

}  // namespace

bool AskNewKeyPasswordBox(HWND owner, NewKeyPasswordRequest& request) {
  BoxOutcome outcome;
  return AskInBox(std::make_unique<NewKeyPasswordBox>(request, outcome), outcome,
                  DialogFrame(kNewKeyPasswordBoxClass, L"生成签名密钥", 325, 177), owner);
}

}  // namespace tarvelo
