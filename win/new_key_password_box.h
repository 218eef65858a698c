// The box 生成签名密钥… shows once the key file is named: the new password twice, without
// echo, or 不设密码 for a key without one.
#pragma once

#include <windows.h>

#include "model/ui_port.h"

namespace tarvelo {

inline constexpr wchar_t kNewKeyPasswordBoxClass[] = L"TarveloNewKeyPasswordBox";

enum NewKeyPasswordBoxControl {
  IDC_NEW_KEY_PASSWORD = 2201,
  IDC_NEW_KEY_REPEATED,
  IDC_NEW_KEY_NO_PASSWORD,
};

// Modal over owner: returns once the box is closed, true for 确定 (the request then holds
// what was typed and whether 不设密码 is checked), false for 取消, Esc or the close button.
bool AskNewKeyPasswordBox(HWND owner, NewKeyPasswordRequest& request);

}  // namespace tarvelo
