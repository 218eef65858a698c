// The .minisig reader. Input: flags (bit 0 sign), then
//   - the bytes of a signature file: one it accepts has a single spelling (its lines
//     are the canonical base64 of what was read, the trusted comment one line) and reads
//     back the same from that spelling; checking it against a key never fails otherwise;
//   - or a trusted comment and the data, one a line: what a fixed key signs reads back
//     and checks Good, and a changed comment, data or key id is told apart.
#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "signing/minisign_key.h"
#include "signing/minisign_signature.h"
#include "signing/minisign_text.h"
#include "tests/fuzz/fuzz_input.h"

using namespace tarvelo::signing;
using namespace tarvelo::fuzzing;

namespace {

struct FixedKeys {
  PublicKey publicKey;
  SecretKey secretKey;
};

const FixedKeys& Keys() {
  static const FixedKeys keys = [] {
    FUZZ_CHECK(StartSigning());
    FixedKeys made;
    unsigned char seed[crypto_sign_SEEDBYTES];
    for (size_t i = 0; i < sizeof seed; ++i) seed[i] = static_cast<unsigned char>(i * 7 + 1);
    crypto_sign_seed_keypair(made.publicKey.key.data(), made.secretKey.key.data(), seed);
    for (size_t i = 0; i < kKeyIdBytes; ++i) made.publicKey.id[i] = static_cast<unsigned char>(0xA0 + i);
    made.secretKey.id = made.publicKey.id;
    return made;
  }();
  return keys;
}

std::string SpelledOut(const Signature& signature) {
  const unsigned char kind = signature.algorithm == SignatureAlgorithm::Prehashed ? 'D' : 'd';
  std::vector<unsigned char> payload = {'E', kind};
  payload.insert(payload.end(), signature.keyId.begin(), signature.keyId.end());
  payload.insert(payload.end(), signature.signature.begin(), signature.signature.end());
  return std::string(kUntrustedCommentPrefix) + "\n" + EncodeBase64(payload.data(), payload.size()) + "\n" +
         std::string(kTrustedCommentPrefix) + signature.trustedComment + "\n" +
         EncodeBase64(signature.globalSignature.data(), signature.globalSignature.size()) + "\n";
}

bool Same(const Signature& a, const Signature& b) {
  return a.algorithm == b.algorithm && a.keyId == b.keyId && a.signature == b.signature &&
         a.trustedComment == b.trustedComment && a.globalSignature == b.globalSignature;
}

void CheckRead(std::string_view text) {
  const std::optional<Signature> signature = ParseSignatureFile(text);
  if (!signature) return;
  FUZZ_CHECK(signature->trustedComment.find('\n') == std::string::npos);
  const std::string spelled = SpelledOut(*signature);
  const std::vector<std::string_view> lines = SplitLines(text), canonical = SplitLines(spelled);
  FUZZ_CHECK(lines.size() >= 4);
  FUZZ_CHECK(lines[1] == canonical[1]);
  FUZZ_CHECK(lines[3] == canonical[3]);
  const std::optional<Signature> again = ParseSignatureFile(spelled);
  FUZZ_CHECK(again && Same(*again, *signature));

  const SignatureCheck check = CheckSignature(text, *signature, Keys().publicKey);
  FUZZ_CHECK((check == SignatureCheck::OtherKey) == (signature->keyId != Keys().publicKey.id));
}

std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

void CheckSigned(const FuzzInput& input) {
  const std::string_view comment = input.fields[0], data = input.fields[1];
  Prehash hash;
  crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                     nullptr, 0);
  const std::string text = SignPrehashed(hash, Keys().secretKey, comment);
  std::optional<Signature> signature = ParseSignatureFile(text);
  FUZZ_CHECK(signature.has_value());
  FUZZ_CHECK(signature->algorithm == SignatureAlgorithm::Prehashed);
  FUZZ_CHECK(signature->trustedComment == OneLine(comment));
  FUZZ_CHECK(CheckSignature(PrehashMessage(hash), *signature, Keys().publicKey) == SignatureCheck::Good);

  Prehash otherHash = hash;
  otherHash[data.size() % otherHash.size()] ^= 1;
  FUZZ_CHECK(CheckSignature(PrehashMessage(otherHash), *signature, Keys().publicKey) == SignatureCheck::BadSignature);
  // The data itself is not what a prehashed signature signs.
  FUZZ_CHECK(CheckSignature(data, *signature, Keys().publicKey) == SignatureCheck::BadSignature);

  Signature otherComment = *signature;
  otherComment.trustedComment += 'x';
  FUZZ_CHECK(CheckSignature(PrehashMessage(hash), otherComment, Keys().publicKey) ==
             SignatureCheck::BadTrustedComment);

  PublicKey otherId = Keys().publicKey;
  otherId.id[comment.size() % kKeyIdBytes] ^= 0x80;
  FUZZ_CHECK(CheckSignature(PrehashMessage(hash), *signature, otherId) == SignatureCheck::OtherKey);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Keys();
  if (size > 0 && (data[0] & 1)) {
    CheckSigned(SplitFuzzInput(data, size, 2));
  } else {
    CheckRead(std::string_view(reinterpret_cast<const char*>(data), size).substr(size > 0 ? 1 : 0));
  }
  return 0;
}
