// A signed list's version and expiry. They travel in the signature's trusted comment as
// tab-separated fields beside minisign's own ("timestamp:…\tfile:…\thashed\tversion:N\t
// expires:SECONDS"), so the signature covers them and `minisign -V` still shows them.
// Freestanding: VF.dll reads them too, without a run-time library.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarvelo::signing {

inline constexpr std::string_view kVersionField = "version:";
inline constexpr std::string_view kExpiresField = "expires:";

struct ListTerms {
  bool hasVersion = false;
  uint64_t version = 0;
  bool hasExpiry = false;
  int64_t expires = 0;  // seconds since 1970, UTC: current before it, expired from it on
};

// False for a comment that cannot be read one way only: an expiry that is not a number
// of seconds, or either field twice. A version that is not a plain number (a signer's
// "version:1.2") is no version: a minimum version refuses it.
bool ReadListTerms(std::string_view trustedComment, ListTerms& terms);

enum class TermsCheck { Current, Expired, BelowMinimum };
// A list without a version counts as version 0.
TermsCheck CheckListTerms(const ListTerms& terms, int64_t now, uint64_t minVersion);

}  // namespace tarvelo::signing
