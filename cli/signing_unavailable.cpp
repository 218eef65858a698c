/*
 * Defines the signing functions for a build that cannot sign: the three commands print one message
 * and return kExitUsage, SigningBuiltIn answers false, and a signature check ends in a problem.
 */
#include <ostream>

#include "cli/cli.h"
#include "cli/update_signature.h"
#include "cli/version_text.h"

namespace tarvelo::cli {
namespace {

// A build without libsodium (the 32-bit Linux test build).
int SigningUnavailable(const char* command, CliContext& context) {
  context.err << "tarvelo-cli " << command
              << ": this build has no libsodium and cannot make or check signatures; the 64-bit Linux and the "
                 "Windows CLI can\n";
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

// This must not return nullopt: ReadUpdateList takes that as a good signature and would go on to
// apply a list nobody checked. The version is left as the caller set it.
std::optional<SignatureProblem> UpdateSignatureProblem(const UpdateSignatureCheck&, uint64_t&) {
  return SignatureProblem{SignatureRefusal::KeyUnusable,
                          "this build has no libsodium and cannot check the signature --pub asks for"};
}

std::optional<uint64_t> SignedVersion(const std::string&) { return std::nullopt; }

}  // namespace tarvelo::cli
