// The password that protects a secret key: from TARVELO_PASSWORD, so pipelines can pass
// it without a terminal, or asked on the terminal without echo.
#pragma once

#include <string>

namespace tarvelo::cli {

enum class PasswordRead { Ok, NoTerminal, Mismatch };

// confirm asks twice on the terminal (for a new key); TARVELO_PASSWORD is taken as it
// is. The password may be empty: the caller decides whether that will do.
PasswordRead ReadPassword(bool confirm, std::string& password);

}  // namespace tarvelo::cli
