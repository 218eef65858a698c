/*
 * Hashes files and makes minisign signature text with libsodium, and wraps the allocation-free
 * reader and checker in types that own their memory. To sign, a file goes through PrehashFile and
 * its hash through SignPrehashed, which signs twice. To check, text goes through
 * ParseSignatureFile and the result through CheckSignature.
 */
#include "signing/minisign_signature.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/file_system.h"
#include "signing/minisign_text.h"

namespace tarvelo::signing {
namespace {

static_assert(std::tuple_size_v<Prehash> == crypto_generichash_BYTES_MAX);

// Replaces each CR and LF separately, so "a\r\nb" gets two spaces. A break left in would push the
// rest of the comment onto the line where the global signature belongs.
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

// Leaves hash untouched when opening or reading fails, since only the last step writes it. An
// empty file succeeds and gives the hash of no bytes.
bool PrehashFile(const std::string& path, Prehash& hash) {
  ReadOnlyFile file;
  if (!file.Open(path)) return false;
  crypto_generichash_state state;
  // BLAKE2b mixes the output length into its result, so this length must match the one given at
  // the end.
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
  // Flattened before signing: the global signature must cover the very characters written out
  // below, or the comment would not verify.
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
  SignatureParts parts;
  if (!ReadSignatureText(text, parts)) return std::nullopt;
  // Copies the trusted comment, which in parts is only a view, so the result may outlive text.
  return Signature{parts.algorithm, parts.keyId, parts.signature, std::string(parts.trustedComment),
                   parts.globalSignature};
}

SignatureCheck CheckSignature(std::string_view message, const Signature& signature, const PublicKey& key) {
  const SignatureParts parts{signature.algorithm, signature.keyId, signature.signature, signature.trustedComment,
                             signature.globalSignature};
  std::vector<unsigned char> scratch(GlobalMessageBytes(parts));
  return CheckSignatureParts(message, parts, key, scratch.data());
}

}  // namespace tarvelo::signing
