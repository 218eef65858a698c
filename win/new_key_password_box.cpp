#include "win/new_key_password_box.h"

#include <memory>
#include <string>

#include "win/box_loop.h"
#include "win/controls.h"
#include "win/window_base.h"

namespace tarvelo {
namespace {

constexpr DWORD kPasswordStyle = WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD;

// Where the box puts its answer once it closes; it outlives the box.
struct Outcome {
  bool closed = false;
  bool accepted = false;
};

class NewKeyPasswordBox : public WindowBase {
 public:
  NewKeyPasswordBox(NewKeyPasswordRequest& request, Outcome& outcome) : request_(request), outcome_(outcome) {}
  ~NewKeyPasswordBox() override { outcome_.closed = true; }

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE: OnCreate(); return 0;
      // The buttons also report gaining and losing the focus (BS_NOTIFY): only a click answers.
      case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) OnCommand(LOWORD(wParam));
        return 0;
      case WM_CLOSE: OnCommand(IDCANCEL); return 0;
      default: break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

  void OnCreate() {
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
    SetFocus(password_);
  }

  bool NoPasswordChecked() const { return SendMessageW(noPassword_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

  void OnCommand(UINT id) {
    if (id == IDC_NEW_KEY_NO_PASSWORD) {
      EnableWindow(password_, !NoPasswordChecked());
      EnableWindow(repeated_, !NoPasswordChecked());
      return;
    }
    if ((id != IDOK && id != IDCANCEL) || answered_) return;
    answered_ = true;
    if (id == IDOK) {
      request_.noPassword = NoPasswordChecked();
      if (!request_.noPassword) {
        request_.password = WindowTextUtf8(password_);
        request_.repeated = WindowTextUtf8(repeated_);
      }
      outcome_.accepted = true;
    }
    Wipe(password_);
    Wipe(repeated_);
    Close();
  }

  // The password's characters do not stay in the edit control's memory after it closes:
  // blanks of the same length take their place in its buffer.
  static void Wipe(HWND edit) {
    std::wstring blanks(static_cast<size_t>(GetWindowTextLengthW(edit)), L' ');
    SetWindowTextW(edit, blanks.c_str());
  }

  NewKeyPasswordRequest& request_;
  Outcome& outcome_;
  HWND password_ = nullptr;
  HWND repeated_ = nullptr;
  HWND noPassword_ = nullptr;
  bool answered_ = false;
};

}  // namespace

bool AskNewKeyPasswordBox(HWND owner, NewKeyPasswordRequest& request) {
  Outcome outcome;
  HWND box = OpenProgramWindow(std::make_unique<NewKeyPasswordBox>(request, outcome),
                               DialogFrame(kNewKeyPasswordBoxClass, L"生成签名密钥", 325, 177), owner);
  if (box == nullptr) return false;
  RunBoxLoop(box, outcome.closed);
  return outcome.accepted;
}

}  // namespace tarvelo
