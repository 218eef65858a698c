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

// False for a comment that cannot be read one way only: a version or an expiry that is
// not a plain number (a signer's "version:1.2", "version:7 ", a version past 64 bits),
// or either field twice. Read as no version, such a list would pass where no minimum is
// asked and count as 0 where one is, which is not what its signer meant.
bool ReadListTerms(std::string_view trustedComment, ListTerms& terms);

enum class TermsCheck { Current, Expired, BelowMinimum };
// A list without a version counts as version 0.
TermsCheck CheckListTerms(const ListTerms& terms, int64_t now, uint64_t minVersion);

}  // namespace tarvelo::signing
