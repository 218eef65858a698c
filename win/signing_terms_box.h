// The box 签名列表… shows once the key file is chosen: the list file it signs, the key's
// password (only for a key that has one, without echo), the list's version and its expiry
// in days.
#pragma once

#include <windows.h>

#include "model/ui_port.h"

namespace tarvelo {

inline constexpr wchar_t kSigningTermsBoxClass[] = L"TarveloSigningTermsBox";

enum SigningTermsBoxControl {
  IDC_SIGNING_PASSWORD = 2101,
  IDC_SIGNING_VERSION,
  IDC_SIGNING_EXPIRY_DAYS,
  IDC_SIGNING_LIST_PATH,
};

// Modal over owner: returns once the box is closed, true for 确定 (the request then holds
// what was typed), false for 取消, Esc or the close button.
bool AskSigningTermsBox(HWND owner, SigningTermsRequest& request);

}  // namespace tarvelo
