#include "cli/install_trust.h"

#include <algorithm>
#include <charconv>

#include "cli/cli_messages.h"
#include "cli/update_signature.h"
#include "common/file_system.h"

namespace tarvelo::cli {
namespace {

constexpr std::string_view kHeader = "tarvelo trust 1\n";
constexpr std::string_view kSigned = "signed\n";
constexpr std::string_view kFloor = "floor ";
// The file is a few dozen bytes, a signature a few hundred; anything near these is neither.
constexpr int64_t kMaxTrustFileBytes = 4096;
constexpr int64_t kMaxSignatureBytes = 64 * 1024;

// The trust of an install from before the trust file: the signature beside its applied
// list says a signed list was applied, and which version.
InstallTrustRead TrustOfAppliedSignature(const StateFolder& state) {
  InstallTrustRead read;
  const std::string path = state.AppliedSignature();
  if (!PathExists(path)) return read;
  std::string text;
  const BoundedRead got = ReadWholeFileUpTo(path, kMaxSignatureBytes, text);
  if (got == BoundedRead::Unreadable) {
    read.problem = "cannot read " + path + ", the signature of the list applied last: " + OpenReason(path);
    return read;
  }
  std::optional<uint64_t> version = got == BoundedRead::Read ? SignedVersion(text) : std::nullopt;
  if (!version) {
    read.problem = "cannot read the version in " + path + ", the signature of the list applied last";
    return read;
  }
  read.trust = {true, *version};
  return read;
}

}  // namespace

std::string TrustFileText(const InstallTrust& trust) {
  std::string text(kHeader);
  if (trust.signedListApplied) text += kSigned;
  text += std::string(kFloor) + std::to_string(trust.floor) + '\n';
  return text;
}

std::optional<InstallTrust> ParseTrustFile(std::string_view text) {
  std::string_view rest = text;
  if (!rest.starts_with(kHeader)) return std::nullopt;
  rest.remove_prefix(kHeader.size());
  InstallTrust trust;
  trust.signedListApplied = rest.starts_with(kSigned);
  if (trust.signedListApplied) rest.remove_prefix(kSigned.size());
  if (!rest.starts_with(kFloor)) return std::nullopt;
  rest.remove_prefix(kFloor.size());
  if (std::from_chars(rest.data(), rest.data() + rest.size(), trust.floor).ec != std::errc()) return std::nullopt;
  // One way of writing each trust, and a floor only a signed list raised.
  if (TrustFileText(trust) != text || (trust.floor != 0 && !trust.signedListApplied)) return std::nullopt;
  return trust;
}

InstallTrust TrustAfter(const InstallTrust& before, std::optional<uint64_t> signedVersion) {
  if (!signedVersion) return before;
  return {true, std::max(before.floor, *signedVersion)};
}

InstallTrustRead ReadInstallTrust(const StateFolder& state) {
  const std::string path = state.Trust();
  if (!PathExists(path)) return TrustOfAppliedSignature(state);
  InstallTrustRead read;
  std::string text;
  switch (ReadWholeFileUpTo(path, kMaxTrustFileBytes, text)) {
    case BoundedRead::Read: break;
    case BoundedRead::Unreadable:
      read.problem = "cannot read the trust file " + path + ": " + OpenReason(path);
      return read;
    case BoundedRead::TooLarge: read.problem = path + " is not a trust file this updater wrote"; return read;
  }
  std::optional<InstallTrust> trust = ParseTrustFile(text);
  if (!trust) {
    read.problem = path + " is not a trust file this updater wrote";
    return read;
  }
  read.trust = *trust;
  return read;
}

std::optional<std::string> TrustFileBytes(const InstallTrust& trust) {
  if (trust == InstallTrust{}) return std::nullopt;
  return TrustFileText(trust);
}

}  // namespace tarvelo::cli
