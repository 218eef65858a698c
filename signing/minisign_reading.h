// Reading minisign's signature and public key texts, and checking a signature, without
// allocating: VF.dll, which has no run-time library, shares this with the CLI.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tarvelo::signing {

inline constexpr size_t kKeyIdBytes = 8;
inline constexpr size_t kPublicKeyBytes = 32;
inline constexpr size_t kSignatureBytes = 64;

inline constexpr std::string_view kUntrustedCommentPrefix = "untrusted comment: ";
inline constexpr std::string_view kTrustedCommentPrefix = "trusted comment: ";

// A payload starts with its algorithm's name: "Ed" for keys and legacy signatures, "ED"
// for prehashed signatures.
inline constexpr unsigned char kEd25519Name[2] = {'E', 'd'};
inline constexpr unsigned char kPrehashedName[2] = {'E', 'D'};
inline constexpr size_t kSignaturePayloadBytes = 2 + kKeyIdBytes + kSignatureBytes;
inline constexpr size_t kPublicPayloadBytes = 2 + kKeyIdBytes + kPublicKeyBytes;

using KeyId = std::array<unsigned char, kKeyIdBytes>;

// A random number that names a key pair; signatures carry it so that a verifier can tell
// "made with another key" from "forged".
struct PublicKey {
  KeyId id{};
  std::array<unsigned char, kPublicKeyBytes> key{};
};

// Prehashed signs the BLAKE2b-512 of the data (minisign's default since 0.8, fit for
// files of any size); Legacy signs the data itself.
enum class SignatureAlgorithm { Prehashed, Legacy };

// A .minisig as read; the trusted comment points into the text it was read from.
struct SignatureParts {
  SignatureAlgorithm algorithm = SignatureAlgorithm::Prehashed;
  KeyId keyId{};
  std::array<unsigned char, kSignatureBytes> signature{};
  std::string_view trustedComment;
  std::array<unsigned char, kSignatureBytes> globalSignature{};
};

// The first line of text, taken off it; a CR before the LF is not part of the line.
std::string_view TakeLine(std::string_view& text);

// Fills out with exactly length bytes, or returns false.
bool DecodeBase64Exactly(std::string_view text, unsigned char* out, size_t length);

// The public key's base64 line (the second line of a .pub file, what `minisign -P` takes).
bool ReadPublicKeyLine(std::string_view line, PublicKey& key);

bool ReadSignatureText(std::string_view text, SignatureParts& parts);

enum class SignatureCheck { Good, OtherKey, BadSignature, BadTrustedComment };
// message is what the signature's algorithm signs: the BLAKE2b-512 of the data for
// Prehashed, the data itself for Legacy. scratch holds at least
// GlobalMessageBytes(parts) bytes.
SignatureCheck CheckSignatureParts(std::string_view message, const SignatureParts& parts, const PublicKey& key,
                                   unsigned char* scratch);
inline size_t GlobalMessageBytes(const SignatureParts& parts) {
  return kSignatureBytes + parts.trustedComment.size();
}

}  // namespace tarvelo::signing
