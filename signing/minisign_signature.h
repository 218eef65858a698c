// Signatures in minisign's .minisig format: a signature of the data, and a second one
// over that signature and the trusted comment, so the comment cannot be changed either.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "signing/minisign_key.h"
#include "signing/minisign_reading.h"

namespace tarvelo::signing {

struct Signature {
  SignatureAlgorithm algorithm = SignatureAlgorithm::Prehashed;
  KeyId keyId{};
  std::array<unsigned char, kSignatureBytes> signature{};
  std::string trustedComment;
  std::array<unsigned char, kSignatureBytes> globalSignature{};
};

// BLAKE2b-512, what a Prehashed signature signs.
using Prehash = std::array<unsigned char, 64>;
// Reads the file in pieces, so a list of any size costs no more memory than a small one.
bool PrehashFile(const std::string& path, Prehash& hash);
inline std::string_view PrehashMessage(const Prehash& hash) {
  return {reinterpret_cast<const char*>(hash.data()), hash.size()};
}

// The .minisig text for data of this prehash. The trusted comment is one line: a line
// break in it becomes a space.
std::string SignPrehashed(const Prehash& hash, const SecretKey& key, std::string_view trustedComment);

std::optional<Signature> ParseSignatureFile(std::string_view text);

// message is what the signature's algorithm signs: PrehashMessage of the data for
// Prehashed, the data itself for Legacy.
SignatureCheck CheckSignature(std::string_view message, const Signature& signature, const PublicKey& key);

}  // namespace tarvelo::signing
