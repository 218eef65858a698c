// 生成签名密钥…: the tool makes a key pair for 签名列表… and writes its two files exactly
// as `tarvelo-cli keygen` does. Built with the signing library (libsodium), as
// app/signing/ is.
#pragma once

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

// Asks where the secret key goes (KEY; the public key goes to KEY.pub), whether to replace
// either when it exists, then the password twice or none, and writes both files while the
// tool shows it is busy. A password box with two different or no passwords is shown again
// after saying so. Errors are message boxes; the passwords are wiped after use.
void MakeKeyCommand(AppState& state, UiPort& port);

}  // namespace tarvelo
