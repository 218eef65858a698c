#include <optional>
#include <ostream>

#include "cli/cli.h"
#include "cli/command_line.h"
#include "cli/command_usage.h"
#include "cli/password_input.h"
#include "signing/key_pair_files.h"
#include "signing/list_signature.h"
#include "signing/minisign_key.h"

namespace tarvelo::cli {
namespace {

struct KeygenOptions {
  std::vector<std::string> files;
  bool noPassword = false;
  bool force = false;
};

bool ParseKeygenArguments(const std::vector<std::string>& args, KeygenOptions& options, std::ostream& err) {
  const CommandSyntax syntax{"keygen", kKeygenUsage,
                             {FlagOption("--no-password", options.noPassword), FlagOption("--force", options.force)}};
  if (!ParseCommandLine(args, syntax, options.files, err)) return false;
  if (std::string problem = PositionalsProblem(options.files, {"KEYFILE"}); !problem.empty()) {
    ReportUsageError(err, "keygen", problem, kKeygenUsage);
    return false;
  }
  return true;
}

// A new key's password, or nullopt after saying why there is none.
std::optional<std::string> NewPassword(std::ostream& err) {
  std::string password;
  // The cases other than Ok return at once, so the code below the switch sees only a password that
  // was read.
  switch (ReadPassword(true, password)) {
    case PasswordRead::Ok: break;
    case PasswordRead::NoTerminal:
      err << "tarvelo-cli keygen: no terminal to ask for a password: set TARVELO_PASSWORD, or pass "
             "--no-password for a key without one\n";
      return std::nullopt;
    case PasswordRead::Mismatch:
      err << "tarvelo-cli keygen: the passwords differ\n";
      return std::nullopt;
  }
  // An empty text is refused so that a key without a password comes only from an explicit
  // --no-password.
  if (password.empty()) {
    err << "tarvelo-cli keygen: an empty password protects nothing; pass --no-password for a key "
           "without one\n";
    return std::nullopt;
  }
  return password;
}

}  // namespace

int RunKeygenCommand(const std::vector<std::string>& args, CliContext& context) {
  KeygenOptions options;
  if (!ParseKeygenArguments(args, options, context.err)) return kExitUsage;
  const std::string& secretPath = options.files[0];
  const std::string publicPath = signing::PublicKeyPath(secretPath);
  // Asked before the password, so nobody types one for a key that is not made.
  std::optional<std::string> existing = options.force ? std::nullopt : signing::ExistingKeyPairFile(secretPath);
  if (existing) {
    context.err << "tarvelo-cli keygen: " << *existing << " exists; --force replaces it\n";
    return kExitFailure;
  }
  std::optional<std::string> password;
  if (!options.noPassword && !(password = NewPassword(context.err))) return kExitUsage;

  const signing::MadeKeyPair made =
      signing::MakeKeyPairFiles(secretPath, password ? &*password : nullptr, options.force);
  if (password) signing::WipeText(*password);
  switch (made.outcome) {
    case signing::KeyPairMaking::Made: break;
    case signing::KeyPairMaking::FileExists:
      context.err << "tarvelo-cli keygen: " << made.existingPath << " exists; --force replaces it\n";
      return kExitFailure;
    case signing::KeyPairMaking::NoRandomness:
      context.err << "tarvelo-cli keygen: libsodium cannot start (no source of randomness)\n";
      return kExitFailure;
    case signing::KeyPairMaking::OutOfMemory:
      context.err << "tarvelo-cli keygen: not enough memory to protect the key with a password\n";
      return kExitFailure;
    case signing::KeyPairMaking::CannotWrite:
      context.err << "tarvelo-cli keygen: cannot write " << secretPath << " and " << publicPath
                  << "; neither was changed\n";
      return kExitFailure;
  }
  context.out << "secret key: " << secretPath << (password ? "" : " (no password)") << " - keep it private\n"
              << "public key: " << publicPath << '\n'
              << "key id: " << signing::KeyIdText(made.publicKey.id) << '\n'
              << "a client checks a list with: minisign -Vm LIST -P " << signing::PublicKeyBase64(made.publicKey)
              << '\n';
  return kExitOk;
}

}  // namespace tarvelo::cli
