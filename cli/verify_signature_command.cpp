#include <optional>
#include <ostream>

#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "cli/command_line.h"
#include "cli/command_usage.h"
#include "common/file_system.h"
#include "signing/minisign_key.h"
#include "signing/minisign_signature.h"
#include "signing/minisign_text.h"

namespace tarvelo::cli {
namespace {

// A bad signature is exit status 1, so unreadable input has 2.
constexpr int kUnreadable = 2;

struct VerifySignatureOptions {
  std::vector<std::string> lists;
  std::optional<std::string> publicKey;
};

bool ParseVerifySignatureArguments(const std::vector<std::string>& args, VerifySignatureOptions& options,
                                   std::ostream& err) {
  const CommandSyntax syntax{"verify-signature", kVerifySignatureUsage, {PathOption("--pub", options.publicKey)}};
  if (!ParseCommandLine(args, syntax, options.lists, err)) return false;
  if (options.lists.size() != 1 || !options.publicKey) {
    err << kVerifySignatureUsage;
    return false;
  }
  return true;
}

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

}  // namespace

int RunVerifySignatureCommand(const std::vector<std::string>& args, CliContext& context) {
  VerifySignatureOptions options;
  if (!ParseVerifySignatureArguments(args, options, context.err)) return kUnreadable;
  const std::string& listPath = options.lists[0];
  const std::string& publicPath = *options.publicKey;
  std::string signaturePath = listPath + ".minisig";

  std::string publicText, signatureText;
  if (!ReadInput(publicPath, "the public key ", publicText, context.err) ||
      !ReadInput(signaturePath, "the signature ", signatureText, context.err)) {
    return kUnreadable;
  }
  std::optional<signing::PublicKey> publicKey = signing::ParsePublicKeyFile(publicText);
  if (!publicKey) {
    context.err << "tarvelo-cli verify-signature: " << publicPath << " is not a minisign public key\n";
    return kUnreadable;
  }
  std::optional<signing::Signature> signature = signing::ParseSignatureFile(signatureText);
  if (!signature) {
    context.err << "tarvelo-cli verify-signature: " << signaturePath << " is not a minisign signature\n";
    return kUnreadable;
  }

  if (!signing::StartSigning()) {
    context.err << "tarvelo-cli verify-signature: libsodium cannot start (no source of randomness)\n";
    return kUnreadable;
  }
  std::string list;
  signing::Prehash hash;
  bool legacy = signature->algorithm == signing::SignatureAlgorithm::Legacy;
  if (legacy ? !ReadWholeFile(listPath, list) : !signing::PrehashFile(listPath, hash)) {
    ReportProblem(context.err, "verify-signature", OpenProblem(listPath));
    return kUnreadable;
  }
  switch (signing::CheckSignature(legacy ? std::string_view(list) : signing::PrehashMessage(hash), *signature,
                                  *publicKey)) {
    case signing::SignatureCheck::Good:
      context.out << "good signature by key " << signing::KeyIdText(publicKey->id) << '\n'
                  << "trusted comment: " << signature->trustedComment << '\n';
      return kExitOk;
    case signing::SignatureCheck::OtherKey:
      context.err << "tarvelo-cli verify-signature: " << signaturePath << " was made with key "
                  << signing::KeyIdText(signature->keyId) << ", not with key " << signing::KeyIdText(publicKey->id)
                  << " of " << publicPath << '\n';
      return kExitFailure;
    case signing::SignatureCheck::BadSignature:
      context.err << "tarvelo-cli verify-signature: bad signature: " << listPath << " is not what "
                  << signaturePath << " signed\n";
      return kExitFailure;
    case signing::SignatureCheck::BadTrustedComment:
      context.err << "tarvelo-cli verify-signature: bad signature: the trusted comment in " << signaturePath
                  << " was changed after signing\n";
      return kExitFailure;
  }
  return kExitFailure;
}

}  // namespace tarvelo::cli
