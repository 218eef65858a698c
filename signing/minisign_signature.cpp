#include "signing/minisign_signature.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/file_system.h"
#include "signing/minisign_text.h"

namespace tarvelo::signing {
namespace {

static_assert(kSignatureBytes == crypto_sign_BYTES);

constexpr unsigned char kPrehashedName[2] = {'E', 'D'};
constexpr unsigned char kLegacyName[2] = {'E', 'd'};
constexpr size_t kSignaturePayloadBytes = 2 + kKeyIdBytes + kSignatureBytes;
static_assert(std::tuple_size_v<Prehash> == crypto_generichash_BYTES_MAX);

std::string OneLine(std::string_view text) {
  std::string line(text);
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return line;
}

// What the global signature covers: the data's signature, then the trusted comment.
std::vector<unsigned char> GlobalMessage(const std::array<unsigned char, kSignatureBytes>& signature,
                                         std::string_view trustedComment) {
  std::vector<unsigned char> message(signature.begin(), signature.end());
  message.insert(message.end(), trustedComment.begin(), trustedComment.end());
  return message;
}

}  // namespace

bool PrehashFile(const std::string& path, Prehash& hash) {
  ReadOnlyFile file;
  if (!file.Open(path)) return false;
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, hash.size());
  std::vector<unsigned char> chunk(1 << 16);
  for (;;) {
    int64_t got = file.Read(chunk.data(), chunk.size());
    if (got < 0) return false;
    if (got == 0) break;
    crypto_generichash_update(&state, chunk.data(), static_cast<size_t>(got));
  }
  crypto_generichash_final(&state, hash.data(), hash.size());
  return true;
}

std::string SignPrehashed(const Prehash& hash, const SecretKey& key, std::string_view trustedComment) {
  std::array<unsigned char, kSignatureBytes> signature;
  crypto_sign_detached(signature.data(), nullptr, hash.data(), hash.size(), key.key.data());
  std::string comment = OneLine(trustedComment);
  std::vector<unsigned char> global = GlobalMessage(signature, comment);
  std::array<unsigned char, kSignatureBytes> globalSignature;
  crypto_sign_detached(globalSignature.data(), nullptr, global.data(), global.size(), key.key.data());

  unsigned char payload[kSignaturePayloadBytes];
  std::memcpy(payload, kPrehashedName, 2);
  std::memcpy(payload + 2, key.id.data(), kKeyIdBytes);
  std::memcpy(payload + 2 + kKeyIdBytes, signature.data(), kSignatureBytes);
  return std::string(kUntrustedCommentPrefix) + "signature from tarvelo secret key\n" +
         EncodeBase64(payload, sizeof payload) + "\n" + std::string(kTrustedCommentPrefix) + comment + "\n" +
         EncodeBase64(globalSignature.data(), globalSignature.size()) + "\n";
}

std::optional<Signature> ParseSignatureFile(std::string_view text) {
  std::vector<std::string_view> lines = SplitLines(text);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrustedCommentPrefix) ||
      !lines[2].starts_with(kTrustedCommentPrefix)) {
    return std::nullopt;
  }
  std::optional<std::vector<unsigned char>> payload = DecodeBase64(lines[1], kSignaturePayloadBytes);
  std::optional<std::vector<unsigned char>> global = DecodeBase64(lines[3], kSignatureBytes);
  if (!payload || !global) return std::nullopt;
  Signature signature;
  if (std::memcmp(payload->data(), kPrehashedName, 2) == 0) {
    signature.algorithm = SignatureAlgorithm::Prehashed;
  } else if (std::memcmp(payload->data(), kLegacyName, 2) == 0) {
    signature.algorithm = SignatureAlgorithm::Legacy;
  } else {
    return std::nullopt;
  }
  // A CR left inside the comment (a line ending in CR CR LF) makes one file read two
  // ways: with the CR signed, or as a CR LF line end. No signer writes one.
  if (lines[2].find('\r') != std::string_view::npos) return std::nullopt;
  std::memcpy(signature.keyId.data(), payload->data() + 2, kKeyIdBytes);
  std::memcpy(signature.signature.data(), payload->data() + 2 + kKeyIdBytes, kSignatureBytes);
  signature.trustedComment = lines[2].substr(kTrustedCommentPrefix.size());
  std::memcpy(signature.globalSignature.data(), global->data(), kSignatureBytes);
  return signature;
}

SignatureCheck CheckSignature(std::string_view message, const Signature& signature, const PublicKey& key) {
  if (signature.keyId != key.id) return SignatureCheck::OtherKey;
  if (crypto_sign_verify_detached(signature.signature.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size(), key.key.data()) != 0) {
    return SignatureCheck::BadSignature;
  }
  std::vector<unsigned char> global = GlobalMessage(signature.signature, signature.trustedComment);
  if (crypto_sign_verify_detached(signature.globalSignature.data(), global.data(), global.size(), key.key.data()) != 0) {
    return SignatureCheck::BadTrustedComment;
  }
  return SignatureCheck::Good;
}

}  // namespace tarvelo::signing
