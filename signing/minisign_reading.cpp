#include "signing/minisign_reading.h"

#include <sodium.h>

namespace tarvelo::signing {
namespace {

static_assert(kSignatureBytes == crypto_sign_BYTES);
static_assert(kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);

// The value of a base64 digit of the standard alphabet, or -1.
int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool StartsWithName(const unsigned char* payload, const unsigned char (&name)[2]) {
  return payload[0] == name[0] && payload[1] == name[1];
}

template <size_t N>
void CopyBytes(std::array<unsigned char, N>& to, const unsigned char* from) {
  for (size_t i = 0; i < N; ++i) to[i] = from[i];
}

}  // namespace

// No substr here: its range check throws, and VF.dll has no exceptions.
std::string_view TakeLine(std::string_view& text) {
  size_t end = text.find('\n');
  std::string_view line(text.data(), end == std::string_view::npos ? text.size() : end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Standard base64 with its padding, spelled one way only: the text is exactly the
// encoding of the bytes (no white space, no stray bits in the last digit), as minisign
// writes it. Written here rather than taken from libsodium, whose decoder reports
// through errno, which VF.dll does not have.
bool DecodeBase64Exactly(std::string_view text, unsigned char* out, size_t length) {
  if (text.size() != (length + 2) / 3 * 4) return false;
  size_t padding = (3 - length % 3) % 3;
  for (size_t i = text.size() - padding; i < text.size(); ++i) {
    if (text[i] != '=') return false;
  }
  size_t written = 0;
  unsigned bits = 0;
  int bitCount = 0;
  for (size_t i = 0; i < text.size() - padding; ++i) {
    int digit = Base64Digit(text[i]);
    if (digit < 0) return false;
    bits = (bits << 6) | static_cast<unsigned>(digit);
    bitCount += 6;
    if (bitCount >= 8) {
      bitCount -= 8;
      out[written++] = static_cast<unsigned char>(bits >> bitCount);
      bits &= (1u << bitCount) - 1;
    }
  }
  return written == length && bits == 0;
}

bool ReadPublicKeyLine(std::string_view line, PublicKey& key) {
  unsigned char payload[kPublicPayloadBytes];
  if (!DecodeBase64Exactly(line, payload, sizeof payload) || !StartsWithName(payload, kEd25519Name)) return false;
  CopyBytes(key.id, payload + 2);
  CopyBytes(key.key, payload + 2 + kKeyIdBytes);
  return true;
}

bool ReadSignatureText(std::string_view text, SignatureParts& parts) {
  std::string_view untrusted = TakeLine(text);
  std::string_view payloadLine = TakeLine(text);
  std::string_view trusted = TakeLine(text);
  std::string_view globalLine = TakeLine(text);
  if (!untrusted.starts_with(kUntrustedCommentPrefix) || !trusted.starts_with(kTrustedCommentPrefix)) return false;
  // A CR left inside the comment (a line ending in CR CR LF) makes one file read two
  // ways: with the CR signed, or as a CR LF line end. No signer writes one.
  if (trusted.find('\r') != std::string_view::npos) return false;
  unsigned char payload[kSignaturePayloadBytes];
  if (!DecodeBase64Exactly(payloadLine, payload, sizeof payload) ||
      !DecodeBase64Exactly(globalLine, parts.globalSignature.data(), kSignatureBytes)) {
    return false;
  }
  if (StartsWithName(payload, kPrehashedName)) {
    parts.algorithm = SignatureAlgorithm::Prehashed;
  } else if (StartsWithName(payload, kEd25519Name)) {
    parts.algorithm = SignatureAlgorithm::Legacy;
  } else {
    return false;
  }
  CopyBytes(parts.keyId, payload + 2);
  CopyBytes(parts.signature, payload + 2 + kKeyIdBytes);
  trusted.remove_prefix(kTrustedCommentPrefix.size());
  parts.trustedComment = trusted;
  return true;
}

SignatureCheck CheckSignatureParts(std::string_view message, const SignatureParts& parts, const PublicKey& key,
                                   unsigned char* scratch) {
  if (parts.keyId != key.id) return SignatureCheck::OtherKey;
  if (crypto_sign_verify_detached(parts.signature.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size(), key.key.data()) != 0) {
    return SignatureCheck::BadSignature;
  }
  // The global signature covers the data's signature, then the trusted comment.
  for (size_t i = 0; i < kSignatureBytes; ++i) scratch[i] = parts.signature[i];
  for (size_t i = 0; i < parts.trustedComment.size(); ++i) {
    scratch[kSignatureBytes + i] = static_cast<unsigned char>(parts.trustedComment[i]);
  }
  if (crypto_sign_verify_detached(parts.globalSignature.data(), scratch, GlobalMessageBytes(parts),
                                  key.key.data()) != 0) {
    return SignatureCheck::BadTrustedComment;
  }
  return SignatureCheck::Good;
}

}  // namespace tarvelo::signing
