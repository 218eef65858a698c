// The signature an update demands with --pub: good by one of the keys, current, and of a
// version not below the one applied last (read from the signature kept beside the
// applied list). Built with the signing library; a build without libsodium refuses.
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
  std::optional<std::string> appliedSignatureText;  // beside the list applied last
  int64_t now = 0;
};

// Why the list may not be applied; empty when it may.
std::string UpdateSignatureProblem(const UpdateSignatureCheck& check);

}  // namespace tarvelo::cli
