// Making a key pair and writing both of its files, as `tarvelo-cli keygen` and the tool's
// 生成签名密钥… both do: KEY, owner-only, and KEY.pub, written together or not at all.
#pragma once

#include <optional>
#include <string>

#include "signing/minisign_key.h"

namespace tarvelo::signing {

std::string PublicKeyPath(const std::string& secretPath);

// The first of KEY and KEY.pub that exists, or nullopt when neither does.
std::optional<std::string> ExistingKeyPairFile(const std::string& secretPath);

enum class KeyPairMaking { Made, FileExists, NoRandomness, OutOfMemory, CannotWrite };

struct MadeKeyPair {
  KeyPairMaking outcome = KeyPairMaking::Made;
  std::string existingPath;  // with FileExists
  PublicKey publicKey;       // with Made
};

// Without a password the secret key is written unencrypted; with one it is protected at
// minisign's own cost, which takes seconds and 1 GiB. Without replace, an existing KEY or
// KEY.pub is left alone.
MadeKeyPair MakeKeyPairFiles(const std::string& secretPath, const std::string* password, bool replace);

}  // namespace tarvelo::signing
