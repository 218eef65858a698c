#include "win/signing_terms_box.h"

#include <memory>
#include <string>

#include "common/utf8.h"
#include "win/box_loop.h"
#include "win/controls.h"
#include "win/window_base.h"

namespace tarvelo {
namespace {

constexpr DWORD kEditStyle = WS_TABSTOP | ES_AUTOHSCROLL;

// Where the box puts its answer once it closes; it outlives the box.
struct Outcome {
  bool closed = false;
  bool accepted = false;
};

class SigningTermsBox : public WindowBase {
 public:
  SigningTermsBox(SigningTermsRequest& request, Outcome& outcome) : request_(request), outcome_(outcome) {}
  ~SigningTermsBox() override { outcome_.closed = true; }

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
    // The whole path stays the label's text; only its drawing is shortened in the middle.
    CreateControl(hwnd_, {L"STATIC", "签名文件：" + request_.listPath, SS_PATHELLIPSIS | SS_NOPREFIX, 15, 12, 285, 20,
                          IDC_SIGNING_LIST_PATH});
    int y = 42;
    if (request_.askPassword) {
      CreateControl(hwnd_, {L"STATIC", "私钥密码：", 0, 15, y + 3, 90, 20, -1});
      password_ = CreateControl(hwnd_, {L"EDIT", "", kEditStyle | ES_PASSWORD, 110, y, 190, 22, IDC_SIGNING_PASSWORD,
                                        WS_EX_CLIENTEDGE});
      y += 32;
    }
    CreateControl(hwnd_, {L"STATIC", "列表版本号：", 0, 15, y + 3, 90, 20, -1});
    version_ = CreateControl(hwnd_, {L"EDIT", request_.version, kEditStyle | ES_NUMBER, 110, y, 190, 22,
                                     IDC_SIGNING_VERSION, WS_EX_CLIENTEDGE});
    y += 32;
    CreateControl(hwnd_, {L"STATIC", "有效天数：", 0, 15, y + 3, 90, 20, -1});
    days_ = CreateControl(hwnd_, {L"EDIT", request_.expiresInDays, kEditStyle | ES_NUMBER, 110, y, 190, 22,
                                  IDC_SIGNING_EXPIRY_DAYS, WS_EX_CLIENTEDGE});
    y += 28;
    CreateControl(hwnd_, {L"STATIC", "版本号和有效天数可不填。", 0, 110, y, 190, 18, -1});
    y += 28;
    CreateControl(hwnd_, {L"BUTTON", "确定", kButtonStyle | BS_DEFPUSHBUTTON, 130, y, 80, 25, IDOK});
    CreateControl(hwnd_, {L"BUTTON", "取消", kButtonStyle, 220, y, 80, 25, IDCANCEL});
    SetFocus(password_ != nullptr ? password_ : version_);
  }

  void OnCommand(UINT id) {
    if ((id != IDOK && id != IDCANCEL) || answered_) return;
    answered_ = true;
    if (id == IDOK) {
      if (password_ != nullptr) request_.password = WindowTextUtf8(password_);
      request_.version = WindowTextUtf8(version_);
      request_.expiresInDays = WindowTextUtf8(days_);
      outcome_.accepted = true;
    }
    WipePassword();
    Close();
  }

  // The password's characters do not stay in the edit control's memory after it closes:
  // blanks of the same length take their place in its buffer.
  void WipePassword() {
    if (password_ == nullptr) return;
    std::wstring blanks(static_cast<size_t>(GetWindowTextLengthW(password_)), L' ');
    SetWindowTextW(password_, blanks.c_str());
  }

  SigningTermsRequest& request_;
  Outcome& outcome_;
  HWND password_ = nullptr;
  HWND version_ = nullptr;
  HWND days_ = nullptr;
  bool answered_ = false;
};

}  // namespace

bool AskSigningTermsBox(HWND owner, SigningTermsRequest& request) {
  Outcome outcome;
  const int height = request.askPassword ? 232 : 200;
  HWND box = OpenProgramWindow(std::make_unique<SigningTermsBox>(request, outcome),
                               DialogFrame(kSigningTermsBoxClass, L"签名列表", 325, height), owner);
  if (box == nullptr) return false;
  RunBoxLoop(box, outcome.closed);
  return outcome.accepted;
}

}  // namespace tarvelo
