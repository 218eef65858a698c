#include <ctime>
#include <optional>
#include <ostream>

#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "cli/command_line.h"
#include "cli/command_usage.h"
#include "cli/password_input.h"
#include "cli/version_text.h"
#include "common/file_system.h"
#include "signing/minisign_key.h"
#include "signing/minisign_signature.h"
#include "signing/minisign_text.h"

namespace tarvelo::cli {
namespace {

struct SignOptions {
  std::vector<std::string> lists;
  std::optional<std::string> key;
};

bool ParseSignArguments(const std::vector<std::string>& args, SignOptions& options, std::ostream& err) {
  const CommandSyntax syntax{"sign", kSignUsage, {PathOption("--key", options.key)}};
  if (!ParseCommandLine(args, syntax, options.lists, err)) return false;
  if (options.lists.size() != 1 || !options.key) {
    err << kSignUsage;
    return false;
  }
  return true;
}

// The trusted comment minisign writes for a prehashed signature, so tools that show or
// check it find the fields where they expect them.
std::string TrustedComment(const std::string& listPath) {
  return "timestamp:" + std::to_string(static_cast<long long>(std::time(nullptr))) + "\tfile:" +
         std::string(LastPathComponent(listPath)) + "\thashed";
}

// The unlocked key, or the exit status after saying why there is none.
std::optional<int> UnlockKey(const std::string& keyPath, signing::SecretKey& key, std::ostream& err) {
  std::string text;
  switch (ReadWholeFileUpTo(keyPath, signing::kMaxMinisignFileBytes, text)) {
    case BoundedRead::Read: break;
    case BoundedRead::Unreadable:
      err << "tarvelo-cli sign: cannot read the secret key " << keyPath << ": " << OpenReason(keyPath) << '\n';
      return kExitUsage;
    case BoundedRead::TooLarge:
      err << "tarvelo-cli sign: " << keyPath << " is not a minisign secret key (it holds more than "
          << signing::kMaxMinisignFileBytes / 1024 << " KiB)\n";
      return kExitUsage;
  }
  std::optional<signing::SecretKeyFile> file = signing::ParseSecretKeyFile(text);
  if (!file) {
    err << "tarvelo-cli sign: " << keyPath << " is not a minisign secret key\n";
    return kExitUsage;
  }
  std::string password;
  if (file->encrypted) {
    if (ReadPassword(false, password) != PasswordRead::Ok) {
      err << "tarvelo-cli sign: " << keyPath
          << " is protected by a password and there is no terminal to ask for it: set TARVELO_PASSWORD\n";
      return kExitUsage;
    }
  }
  switch (signing::UnlockSecretKey(*file, password, key)) {
    case signing::KeyUnlock::Ok: return std::nullopt;
    case signing::KeyUnlock::WrongPassword:
      err << "tarvelo-cli sign: wrong password for " << keyPath << '\n';
      return kExitFailure;
    case signing::KeyUnlock::Damaged:
      err << "tarvelo-cli sign: " << keyPath << " is damaged (its checksum does not match)\n";
      return kExitUsage;
    case signing::KeyUnlock::OutOfMemory:
      err << "tarvelo-cli sign: not enough memory to unlock " << keyPath << '\n';
      return kExitFailure;
  }
  return kExitFailure;
}

}  // namespace

bool SigningBuiltIn() { return true; }

int RunSignCommand(const std::vector<std::string>& args, CliContext& context) {
  SignOptions options;
  if (!ParseSignArguments(args, options, context.err)) return kExitUsage;
  const std::string& listPath = options.lists[0];
  if (!signing::StartSigning()) {
    context.err << "tarvelo-cli sign: libsodium cannot start (no source of randomness)\n";
    return kExitFailure;
  }
  signing::Prehash hash;
  if (!signing::PrehashFile(listPath, hash)) {
    ReportProblem(context.err, "sign", OpenProblem(listPath));
    return kExitUsage;
  }
  signing::SecretKey key;
  if (std::optional<int> failed = UnlockKey(*options.key, key, context.err)) return *failed;

  std::string signaturePath = listPath + ".minisig";
  if (std::optional<FileWriteError> error =
          WriteFileReplacingOrWhy(signaturePath, signing::SignPrehashed(hash, key, TrustedComment(listPath)))) {
    ReportProblem(context.err, "sign", FileWriteProblem(*error, signaturePath));
    return kExitFailure;
  }
  context.out << "wrote " << signaturePath << " (key id " << signing::KeyIdText(key.id) << ")\n";
  return kExitOk;
}

}  // namespace tarvelo::cli
