/*
 * Decides whether an update list may be applied: its minisign signature must be good by one of the
 * keys given, and the version and expiry in the trusted comment must be acceptable.
 * UpdateSignatureProblem parses the keys and the signature, picks the key by id, checks the list's
 * bytes and only then reads the terms; the first step that fails ends the check with a refusal
 * kind and a message. SignedVersion takes a shorter path to the version: it parses the text and
 * reads the terms, with no key involved.
 */
#include "cli/update_signature.h"

#include <utility>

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

// The message of a signature that is not legacy: the hash of the bytes, made in one pass.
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

// version is written only when the list is accepted; a refusal leaves the caller's value as it
// was.
std::optional<SignatureProblem> UpdateSignatureProblem(const UpdateSignatureCheck& check, uint64_t& version) {
  const auto key = [](std::string text) { return SignatureProblem{SignatureRefusal::KeyUnusable, std::move(text)}; };
  const auto bad = [](std::string text) { return SignatureProblem{SignatureRefusal::BadSignature, std::move(text)}; };
  std::vector<signing::PublicKey> keys;
  // One key that cannot be read or parsed refuses the update, even when another key given would
  // match.
  for (const std::string& path : check.publicKeys) {
    std::string text;
    if (ReadWholeFileUpTo(path, signing::kMaxMinisignFileBytes, text) != BoundedRead::Read) {
      return key("cannot read the public key " + path + ": " + OpenReason(path));
    }
    std::optional<signing::PublicKey> parsed = signing::ParsePublicKeyFile(text);
    if (!parsed) return key(path + " is not a minisign public key");
    keys.push_back(*parsed);
  }
  std::optional<signing::Signature> signature = signing::ParseSignatureFile(check.signatureText);
  if (!signature) return bad(check.signatureName + " is not a minisign signature");
  const signing::PublicKey* signer = nullptr;
  for (const signing::PublicKey& candidate : keys) {
    // The loop runs to the end, so of two keys with the same id the later one is used. signer
    // points into keys, which must not grow from here on.
    if (candidate.id == signature->keyId) signer = &candidate;
  }
  if (!signer) {
    return bad(check.signatureName + " was made with key " + signing::KeyIdText(signature->keyId) +
               ", which is none of the keys given");
  }
  if (!signing::StartSigning()) return key("libsodium cannot start (no source of randomness)");
  const bool legacy = signature->algorithm == signing::SignatureAlgorithm::Legacy;
  // A legacy signature covers the list's bytes themselves, so the hash stays empty and unused for
  // it.
  const signing::Prehash hash = legacy ? signing::Prehash{} : PrehashBytes(check.listBytes);
  switch (signing::CheckSignature(legacy ? std::string_view(check.listBytes) : signing::PrehashMessage(hash),
                                  *signature, *signer)) {
    case signing::SignatureCheck::Good: break;
    case signing::SignatureCheck::OtherKey:
    case signing::SignatureCheck::BadSignature:
      return bad("bad signature: " + check.listName + " is not what " + check.signatureName + " signed");
    case signing::SignatureCheck::BadTrustedComment:
      return bad("bad signature: the trusted comment in " + check.signatureName + " was changed after signing");
  }
  signing::ListTerms terms;
  // Read only now, because the check above is what shows the trusted comment to be the one that
  // was signed.
  if (!signing::ReadListTerms(signature->trustedComment, terms)) {
    return bad("bad signature: the trusted comment in " + check.signatureName +
               " gives the version or the expiry twice, or one that is not a plain number");
  }
  switch (signing::CheckListTerms(terms, check.now, check.floor)) {
    case signing::TermsCheck::Current: version = terms.version; return std::nullopt;
    case signing::TermsCheck::Expired:
      return SignatureProblem{SignatureRefusal::Expired, check.listName + " expired on " + UtcTimeText(terms.expires)};
    case signing::TermsCheck::BelowMinimum: {
      // With floor 7, a list of version 5 gives " is version 5, below version 7 applied before"
      // after its name.
      const std::string given = terms.hasVersion ? " is version " + std::to_string(terms.version) : " has no version";
      return SignatureProblem{SignatureRefusal::BelowFloor,
                              check.listName + given + ", below version " + std::to_string(check.floor) +
                                  " applied before"};
    }
  }
  return std::nullopt;
}

}  // namespace tarvelo::cli
