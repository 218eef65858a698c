// 签名列表…: the tool signs the list file it last saved or opened, as `tarvelo-cli sign`
// does. Built with the signing library (libsodium), as app/signing/ is.
#pragma once

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

// Asks for the secret key file, then its password (only when it has one) with the
// list's version and expiry, and writes <list>.minisig beside the list. A list with
// unsaved changes or no file is offered to be saved first, and signed only once it is.
// Errors are message boxes; the password and the key are wiped after use.
void SignListCommand(AppState& state, UiPort& port);

}  // namespace tarvelo
