/*
 * Builds a list's trusted comment and signs the list through its hash, the comment being passed in
 * as finished text.
 */
#include "signing/list_signature.h"

#include <sodium.h>

#include <algorithm>

#include "signing/minisign_signature.h"

namespace tarvelo::signing {

std::string SignatureTrustedComment(std::string_view listFileName, int64_t now, const ListTerms& terms) {
  // A tab in the name would read as a field of its own.
  std::string name(listFileName);
  std::replace(name.begin(), name.end(), '\t', ' ');
  std::string comment = "timestamp:" + std::to_string(now) + "\tfile:" + name + "\thashed";
  // An absent term adds no field at all: version 7 without an expiry ends in
  // "\thashed\tversion:7".
  if (terms.hasVersion) comment += "\t" + std::string(kVersionField) + std::to_string(terms.version);
  if (terms.hasExpiry) comment += "\t" + std::string(kExpiresField) + std::to_string(terms.expires);
  return comment;
}

std::optional<std::string> SignListFile(const std::string& listPath, const SecretKey& key,
                                        std::string_view trustedComment) {
  Prehash hash;
  if (!PrehashFile(listPath, hash)) return std::nullopt;
  return SignPrehashed(hash, key, trustedComment);
}

// A plain memset just before release could be optimised away; sodium_memzero is not. The text
// keeps its length.
void WipeText(std::string& text) { sodium_memzero(text.data(), text.size()); }

}  // namespace tarvelo::signing
