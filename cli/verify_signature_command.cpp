/*
 * Checks a list against the ".minisig" file beside it with the public keys given, then holds its
 * version and expiry against what the options demand. The arguments become options and demands
 * first; then the keys and the signature are read, the key is chosen by id, and the list itself is
 * read only once a key matches. The terms count only after the signature over them has held. The
 * helpers here write their own message to err and return a plain failure, which
 * RunVerifySignatureCommand turns into an exit status: kUnreadable for input it cannot use,
 * kExitFailure for a list it refuses.
 */
#include <charconv>
#include <ctime>
#include <optional>
#include <ostream>

#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "cli/command_line.h"
#include "cli/command_usage.h"
#include "cli/utc_time.h"
#include "common/file_system.h"
#include "signing/list_terms.h"
#include "signing/minisign_key.h"
#include "signing/minisign_signature.h"
#include "signing/minisign_text.h"

namespace tarvelo::cli {
namespace {

// A bad signature is exit status 1, so unreadable input has 2.
constexpr int kUnreadable = 2;

struct VerifySignatureOptions {
  std::vector<std::string> lists;
  std::vector<std::string> publicKeys;
  // Kept as text, so that an absent option differs from "0" and a refusal can quote what was
  // typed.
  std::optional<std::string> minVersion;
  std::optional<std::string> at;
};

// What the options ask of the list beyond its signature.
struct Demands {
  // 0 without --min-version, the lowest minimum an unsigned version can be held against.
  uint64_t minVersion = 0;
  // The time the expiry is held against: the clock's, or the one --at gives.
  int64_t now = 0;
};

// Fills options from the command line and demands from their text. On false the reason has been
// written to err, except where ParseCommandLine itself refused, which was handed err for that.
bool ParseVerifySignatureArguments(const std::vector<std::string>& args, VerifySignatureOptions& options,
                                   Demands& demands, std::ostream& err) {
  const CommandSyntax syntax{"verify-signature",
                             kVerifySignatureUsage,
                             {RepeatedPathOption("--pub", options.publicKeys),
                              ValueOption("--min-version", options.minVersion), ValueOption("--at", options.at)}};
  if (!ParseCommandLine(args, syntax, options.lists, err)) return false;
  std::string problem = PositionalsProblem(options.lists, {"LIST"});
  if (problem.empty() && options.publicKeys.empty()) problem = "missing --pub KEYFILE.pub";
  if (!problem.empty()) {
    ReportUsageError(err, "verify-signature", problem, kVerifySignatureUsage);
    return false;
  }
  if (options.minVersion) {
    const std::string& text = *options.minVersion;
    auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), demands.minVersion);
    // from_chars stops at the first character that is no digit, so the whole text counts only when
    // stop is its end: "12" gives 12, while "12a" stops at the "a" and is refused. A sign or a
    // leading space is refused too, and so is 18446744073709551616, one more than uint64_t holds.
    if (text.empty() || error != std::errc() || stop != text.data() + text.size()) {
      err << "tarvelo-cli verify-signature: --min-version takes a whole number from 0, not " << text << '\n';
      return false;
    }
  }
  demands.now = static_cast<int64_t>(std::time(nullptr));
  if (options.at) {
    std::optional<int64_t> at = ParseUtcTime(*options.at);
    if (!at) {
      err << "tarvelo-cli verify-signature: --at takes a time, YYYY-MM-DD, YYYY-MM-DDTHH:MM:SSZ in UTC or seconds "
             "since 1970, not "
          << *options.at << '\n';
      return false;
    }
    // Replaces the clock's time, so a list can be checked as of another moment: with --at
    // 2027-01-01 the expiry is held against that day's midnight in UTC.
    demands.now = *at;
  }
  return true;
}

// Reads a key or signature file under the minisign size bound. what goes straight before the path
// in the messages, so it must end in a space, as "the public key " does.
bool ReadInput(const std::string& path, const char* what, std::string& bytes, std::ostream& err) {
  switch (ReadWholeFileUpTo(path, signing::kMaxMinisignFileBytes, bytes)) {
    case BoundedRead::Read: return true;
    case BoundedRead::Unreadable:
      err << "tarvelo-cli verify-signature: cannot read " << what << path << ": " << OpenReason(path) << '\n';
      break;
    case BoundedRead::TooLarge:
      err << "tarvelo-cli verify-signature: " << what << path << " is not a minisign file (it holds more than "
          << signing::kMaxMinisignFileBytes / 1024 << " KiB)\n";
      break;
  }
  return false;
}

// A parsed key with the file it came from, so that SigningKey can name both.
struct TrustedKey {
  std::string path;
  signing::PublicKey key;
};

// Stops at the first file that cannot be read or parsed; keys then holds those before it, and the
// caller gives up.
bool ReadPublicKeys(const std::vector<std::string>& paths, std::vector<TrustedKey>& keys, std::ostream& err) {
  for (const std::string& path : paths) {
    std::string text;
    if (!ReadInput(path, "the public key ", text, err)) return false;
    std::optional<signing::PublicKey> key = signing::ParsePublicKeyFile(text);
    if (!key) {
      err << "tarvelo-cli verify-signature: " << path << " is not a minisign public key\n";
      return false;
    }
    keys.push_back({path, *key});
  }
  return true;
}

// The key the signature names, or nullptr after saying it is none of them.
const TrustedKey* SigningKey(const std::vector<TrustedKey>& keys, const signing::Signature& signature,
                             const std::string& signaturePath, std::ostream& err) {
  // The first key with the id wins. The result points into keys, so the vector must outlive it and
  // stay unchanged meanwhile.
  for (const TrustedKey& key : keys) {
    if (key.key.id == signature.keyId) return &key;
  }
  err << "tarvelo-cli verify-signature: " << signaturePath << " was made with key "
      << signing::KeyIdText(signature.keyId);
  if (keys.size() == 1) {
    err << ", not with key " << signing::KeyIdText(keys[0].key.id) << " of " << keys[0].path << '\n';
    return nullptr;
  }
  err << ", not with any of the keys given (";
  for (size_t i = 0; i < keys.size(); ++i) {
    // The separator goes before each key but the first: two keys read "(ID of a.pub, ID of
    // b.pub)".
    err << (i ? ", " : "") << signing::KeyIdText(keys[i].key.id) << " of " << keys[i].path;
  }
  err << ")\n";
  return nullptr;
}

// A genuine list that is no longer current, or older than the client asks for, is refused
// like a bad one: replaying an old list or holding back a new one is what they defend against.
bool TermsAccepted(const signing::ListTerms& terms, const Demands& demands, const std::string& listPath,
                   std::ostream& err) {
  switch (signing::CheckListTerms(terms, demands.now, demands.minVersion)) {
    case signing::TermsCheck::Current: return true;
    case signing::TermsCheck::Expired:
      err << "tarvelo-cli verify-signature: " << listPath << " expired on " << UtcTimeText(terms.expires) << '\n';
      return false;
    case signing::TermsCheck::BelowMinimum:
      err << "tarvelo-cli verify-signature: " << listPath;
      // A list without a version has no number to show, so the message says that instead of
      // "version 0".
      if (terms.hasVersion) {
        err << " is version " << terms.version;
      } else {
        err << " has no version";
      }
      err << ", below the minimum " << demands.minVersion << '\n';
      return false;
  }
  // Reached only by a value outside the cases above, which counts as a refusal.
  return false;
}

}  // namespace

int RunVerifySignatureCommand(const std::vector<std::string>& args, CliContext& context) {
  VerifySignatureOptions options;
  Demands demands;
  if (!ParseVerifySignatureArguments(args, options, demands, context.err)) return kUnreadable;
  const std::string& listPath = options.lists[0];
  // The signature's place is fixed by the list's name: files.txt is checked with
  // files.txt.minisig.
  std::string signaturePath = listPath + ".minisig";

  std::vector<TrustedKey> keys;
  std::string signatureText;
  // The keys come first, so when both a key and the signature are unusable, the key is what gets
  // reported.
  if (!ReadPublicKeys(options.publicKeys, keys, context.err) ||
      !ReadInput(signaturePath, "the signature ", signatureText, context.err)) {
    return kUnreadable;
  }
  std::optional<signing::Signature> signature = signing::ParseSignatureFile(signatureText);
  if (!signature) {
    context.err << "tarvelo-cli verify-signature: " << signaturePath << " is not a minisign signature\n";
    return kUnreadable;
  }
  // A signature by a key that was not given is a refusal of the list, not unreadable input, hence
  // the other status. SigningKey has already said why.
  const TrustedKey* key = SigningKey(keys, *signature, signaturePath, context.err);
  if (!key) return kExitFailure;

  if (!signing::StartSigning()) {
    context.err << "tarvelo-cli verify-signature: libsodium cannot start (no source of randomness)\n";
    return kUnreadable;
  }
  std::string list;
  signing::Prehash hash;
  bool legacy = signature->algorithm == signing::SignatureAlgorithm::Legacy;
  // Only one of the two is filled. A legacy signature covers the list itself, which is read whole
  // into memory; any other covers the hash, which PrehashFile makes from the path. The call below
  // must choose by the same flag.
  if (legacy ? !ReadWholeFile(listPath, list) : !signing::PrehashFile(listPath, hash)) {
    ReportProblem(context.err, "verify-signature", OpenProblem(listPath));
    return kUnreadable;
  }
  switch (signing::CheckSignature(legacy ? std::string_view(list) : signing::PrehashMessage(hash), *signature,
                                  key->key)) {
    case signing::SignatureCheck::Good: break;
    case signing::SignatureCheck::OtherKey: return kExitFailure;  // SigningKey chose by id
    case signing::SignatureCheck::BadSignature:
      context.err << "tarvelo-cli verify-signature: bad signature: " << listPath << " is not what "
                  << signaturePath << " signed\n";
      return kExitFailure;
    case signing::SignatureCheck::BadTrustedComment:
      context.err << "tarvelo-cli verify-signature: bad signature: the trusted comment in " << signaturePath
                  << " was changed after signing\n";
      return kExitFailure;
  }

  signing::ListTerms terms;
  // Terms that can be read in more than one way are refused even though the signature held.
  if (!signing::ReadListTerms(signature->trustedComment, terms)) {
    context.err << "tarvelo-cli verify-signature: bad signature: the trusted comment in " << signaturePath
                << " gives the version or the expiry twice, or one that is not a plain number\n";
    return kExitFailure;
  }
  if (!TermsAccepted(terms, demands, listPath, context.err)) return kExitFailure;
  // Nothing goes to out before this point, so a script that finds text there has a list that
  // passed every check. The trusted comment shown is the one the signature covers.
  context.out << "good signature by key " << signing::KeyIdText(key->key.id) << '\n'
              << "trusted comment: " << signature->trustedComment << '\n';
  if (terms.hasVersion) context.out << "version: " << terms.version << '\n';
  if (terms.hasExpiry) context.out << "expires: " << UtcTimeText(terms.expires) << '\n';
  return kExitOk;
}

}  // namespace tarvelo::cli
