// The signature an update demands with --pub: good by one of the keys, current, and of a
// version not below the install's floor (install_trust.h). Built with the signing
// library; a build without libsodium refuses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo::cli {

struct UpdateSignatureCheck {
  std::string listName;         // for the messages
  std::string listBytes;        // exactly the bytes that will be applied
  std::string signatureText;    // of listBytes
  std::string signatureName;
  std::vector<std::string> publicKeys;
  uint64_t floor = 0;           // the highest version the install applied
  int64_t now = 0;
};

// What kind of refusal a signature's problem is, for update's reason codes.
enum class SignatureRefusal {
  KeyUnusable,   // a key cannot be read, or signatures cannot be checked at all
  BadSignature,  // not a signature, another key's, or not of these bytes
  Expired,
  BelowFloor,    // older than the version the install applied
};

struct SignatureProblem {
  SignatureRefusal refusal;
  std::string text;
};

// Why the list may not be applied; none when it may, with version set to the list's
// (0 when it has none).
std::optional<SignatureProblem> UpdateSignatureProblem(const UpdateSignatureCheck& check, uint64_t& version);

// The version a signature file's trusted comment gives, 0 when it gives none; none when
// the file or its comment cannot be read one way.
std::optional<uint64_t> SignedVersion(const std::string& signatureText);

}  // namespace tarvelo::cli
