// What an install has come to trust, kept in INSTALL_DIR/.tarvelo/trust: whether a signed
// list was ever applied and the highest signed version applied (the floor). A later run
// raises the floor or keeps it, whatever it applies, so that dropping a signature for one
// run can never open the way to an older list. The file is three lines:
//   tarvelo trust 1
//   signed
//   floor 7
// An install from before the file has only the applied list's signature, which the trust
// is read from once, then written with the next run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "update/state_folder.h"

namespace tarvelo::cli {

struct InstallTrust {
  bool signedListApplied = false;
  uint64_t floor = 0;
  bool operator==(const InstallTrust&) const = default;
};

std::string TrustFileText(const InstallTrust& trust);
// Only what TrustFileText writes; none for anything else, which is never taken as no floor.
std::optional<InstallTrust> ParseTrustFile(std::string_view text);

// After a list is applied: a signed one (its version, 0 without one) raises the floor to
// its version; an unsigned one leaves the trust as it was.
InstallTrust TrustAfter(const InstallTrust& before, std::optional<uint64_t> signedVersion);

// The install's trust; the message when its trust file, or the signature it is read from,
// cannot be read.
struct InstallTrustRead {
  InstallTrust trust;
  std::string problem;
};
InstallTrustRead ReadInstallTrust(const StateFolder& state);

// The trust file's bytes a run records; none when nothing signed was ever applied, so an
// install that never used signatures holds no trust file.
std::optional<std::string> TrustFileBytes(const InstallTrust& trust);

}  // namespace tarvelo::cli
