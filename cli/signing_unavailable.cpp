#include <ostream>

#include "cli/cli.h"
#include "cli/version_text.h"

namespace tarvelo::cli {
namespace {

// libsodium is available here to the native 64-bit build only.
int SigningUnavailable(const char* command, CliContext& context) {
  context.err << "tarvelo-cli " << command
              << ": signing is available in the 64-bit Linux CLI; this build cannot make or check signatures\n";
  return kExitUsage;
}

}  // namespace

bool SigningBuiltIn() { return false; }

int RunKeygenCommand(const std::vector<std::string>&, CliContext& context) {
  return SigningUnavailable("keygen", context);
}

int RunSignCommand(const std::vector<std::string>&, CliContext& context) {
  return SigningUnavailable("sign", context);
}

int RunVerifySignatureCommand(const std::vector<std::string>&, CliContext& context) {
  return SigningUnavailable("verify-signature", context);
}

}  // namespace tarvelo::cli
