#include "cli/update_signature.h"

#include "cli/cli_messages.h"
#include "cli/utc_time.h"
#include "common/file_system.h"
#include "signing/blake2b.h"
#include "signing/list_terms.h"
#include "signing/minisign_key.h"
#include "signing/minisign_signature.h"
#include "signing/minisign_text.h"

namespace tarvelo::cli {
namespace {

signing::Prehash PrehashBytes(const std::string& bytes) {
  signing::Blake2bState state;
  signing::Blake2bInit(state);
  signing::Blake2bUpdate(state, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  unsigned char digest[signing::kBlake2bBytes];
  signing::Blake2bFinal(state, digest);
  signing::Prehash hash;
  std::copy(std::begin(digest), std::end(digest), hash.begin());
  return hash;
}

}  // namespace

std::optional<uint64_t> SignedVersion(const std::string& signatureText) {
  std::optional<signing::Signature> signature = signing::ParseSignatureFile(signatureText);
  signing::ListTerms terms;
  if (!signature || !signing::ReadListTerms(signature->trustedComment, terms)) return std::nullopt;
  return terms.version;
}

std::string UpdateSignatureProblem(const UpdateSignatureCheck& check, uint64_t& version) {
  std::vector<signing::PublicKey> keys;
  for (const std::string& path : check.publicKeys) {
    std::string text;
    if (ReadWholeFileUpTo(path, signing::kMaxMinisignFileBytes, text) != BoundedRead::Read) {
      return "cannot read the public key " + path + ": " + OpenReason(path);
    }
    std::optional<signing::PublicKey> key = signing::ParsePublicKeyFile(text);
    if (!key) return path + " is not a minisign public key";
    keys.push_back(*key);
  }
  std::optional<signing::Signature> signature = signing::ParseSignatureFile(check.signatureText);
  if (!signature) return check.signatureName + " is not a minisign signature";
  const signing::PublicKey* key = nullptr;
  for (const signing::PublicKey& candidate : keys) {
    if (candidate.id == signature->keyId) key = &candidate;
  }
  if (!key) {
    return check.signatureName + " was made with key " + signing::KeyIdText(signature->keyId) +
           ", which is none of the keys given";
  }
  if (!signing::StartSigning()) return "libsodium cannot start (no source of randomness)";
  const bool legacy = signature->algorithm == signing::SignatureAlgorithm::Legacy;
  const signing::Prehash hash = legacy ? signing::Prehash{} : PrehashBytes(check.listBytes);
  switch (signing::CheckSignature(legacy ? std::string_view(check.listBytes) : signing::PrehashMessage(hash),
                                  *signature, *key)) {
    case signing::SignatureCheck::Good: break;
    case signing::SignatureCheck::OtherKey:
    case signing::SignatureCheck::BadSignature:
      return "bad signature: " + check.listName + " is not what " + check.signatureName + " signed";
    case signing::SignatureCheck::BadTrustedComment:
      return "bad signature: the trusted comment in " + check.signatureName + " was changed after signing";
  }
  signing::ListTerms terms;
  if (!signing::ReadListTerms(signature->trustedComment, terms)) {
    return "bad signature: the trusted comment in " + check.signatureName +
           " gives the version or the expiry twice, or one that is not a plain number";
  }
  switch (signing::CheckListTerms(terms, check.now, check.floor)) {
    case signing::TermsCheck::Current: version = terms.version; return "";
    case signing::TermsCheck::Expired: return check.listName + " expired on " + UtcTimeText(terms.expires);
    case signing::TermsCheck::BelowMinimum:
      return check.listName + (terms.hasVersion ? " is version " + std::to_string(terms.version) : " has no version") +
             ", below version " + std::to_string(check.floor) + " applied before";
  }
  return "";
}

}  // namespace tarvelo::cli
