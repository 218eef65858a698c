// Signing a list file: what the CLI's sign and the tool's 签名列表… share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "signing/list_terms.h"
#include "signing/minisign_key.h"

namespace tarvelo::signing {

// The trusted comment minisign writes for a prehashed signature, so tools that show or
// check it find the fields where they expect them, then the list's version and expiry.
std::string SignatureTrustedComment(std::string_view listFileName, int64_t now, const ListTerms& terms);

// The .minisig text for the list file; nullopt when the file cannot be read.
std::optional<std::string> SignListFile(const std::string& listPath, const SecretKey& key,
                                        std::string_view trustedComment);

// Overwrites the text's bytes before it is released (a password).
void WipeText(std::string& text);

}  // namespace tarvelo::signing
