/*
 * Builds the box that asks for a signature's terms and writes them back to the request it was
 * filled from. Whether the password row exists depends on request_.askPassword, and from then on a
 * null password_ stands for its absence. On 确定 the fields are copied as text, with no conversion
 * or range check here; on cancel the request stays as it was.
 */
#include "win/signing_terms_box.h"

#include <memory>
#include <string>

#include "common/utf8.h"
#include "win/answer_box.h"
#include "win/controls.h"

namespace tarvelo {
namespace {

constexpr DWORD kEditStyle = WS_TABSTOP | ES_AUTOHSCROLL;

class SigningTermsBox : public AnswerBox {
 public:
  SigningTermsBox(SigningTermsRequest& request, BoxOutcome& outcome) : AnswerBox(outcome), request_(request) {}

 private:
  void OnCreate() override {
    // The whole path stays the label's text; only its drawing is shortened in the middle.
    CreateControl(hwnd_, {L"STATIC", "签名文件：" + request_.listPath, SS_PATHELLIPSIS | SS_NOPREFIX, 15, 12, 285, 20,
                          IDC_SIGNING_LIST_PATH});
    // y is the top of the next row. Without a password the rows start at 42, 74 and 102 and the
    // buttons at 130; the password row moves each of them down by 32.
    int y = 42;
    if (request_.askPassword) {
      CreateControl(hwnd_, {L"STATIC", "私钥密码：", 0, 15, y + 3, 90, 20, -1});
      password_ = CreateControl(hwnd_, {L"EDIT", "", kEditStyle | ES_PASSWORD, 110, y, 190, 22, IDC_SIGNING_PASSWORD,
                                        WS_EX_CLIENTEDGE});
      y += 32;
    }
    CreateControl(hwnd_, {L"STATIC", "列表版本号：", 0, 15, y + 3, 90, 20, -1});
    // ES_NUMBER restricts typing to digits, yet the value stays a text and may be empty.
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
    // Focus goes to the topmost edit the box has.
    SetFocus(password_ != nullptr ? password_ : version_);
  }

  void OnCommand(UINT id) override {
    // The first answer stands: a click or close request that comes after it is ignored.
    if ((id != IDOK && id != IDCANCEL) || answered_) return;
    answered_ = true;
    if (id == IDOK) {
      // When no password was asked for, request_.password is left untouched.
      if (password_ != nullptr) request_.password = WindowTextUtf8(password_);
      request_.version = WindowTextUtf8(version_);
      request_.expiresInDays = WindowTextUtf8(days_);
      outcome_.accepted = true;
    }
    if (password_ != nullptr) WipeEditText(password_);
    Close();
  }

  SigningTermsRequest& request_;
  HWND password_ = nullptr;
  HWND version_ = nullptr;
  HWND days_ = nullptr;
  bool answered_ = false;
};

}  // namespace

bool AskSigningTermsBox(HWND owner, SigningTermsRequest& request) {
  BoxOutcome outcome;
  // The 32 between the heights is the password row that OnCreate adds; the two must change
  // together.
  const int height = request.askPassword ? 232 : 200;
  return AskInBox(std::make_unique<SigningTermsBox>(request, outcome), outcome,
                  DialogFrame(kSigningTermsBoxClass, L"签名列表", 325, height), owner);
}

}  // namespace tarvelo
