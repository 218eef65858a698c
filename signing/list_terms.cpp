/*
 * Reads version and expiry out of a trusted comment, then judges them against a time and a minimum
 * version. Fields with other prefixes are passed over, so minisign's own do no harm.
 */
#include "signing/list_terms.h"

namespace tarvelo::signing {
namespace {

// A plain decimal number, at least one digit, no sign, that fits in 64 bits.
bool ReadNumber(std::string_view digits, uint64_t limit, uint64_t& value) {
  if (digits.empty()) return false;
  value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so value never wraps. With a limit of 18446744073709551615 and
    // value 1844674407370955161, a next digit 5 still fits and 6 is refused.
    if (value > (limit - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

}  // namespace

bool ReadListTerms(std::string_view trustedComment, ListTerms& terms) {
  terms = ListTerms{};
  while (!trustedComment.empty()) {
    // No substr: its range check throws, and VF.dll has no exceptions.
    size_t tab = trustedComment.find('\t');
    size_t fieldLength = tab == std::string_view::npos ? trustedComment.size() : tab;
    std::string_view field(trustedComment.data(), fieldLength);
    // Drops the tab too; without one the rest is consumed, which ends the loop.
    trustedComment.remove_prefix(tab == std::string_view::npos ? fieldLength : fieldLength + 1);
    if (field.starts_with(kVersionField)) {
      field.remove_prefix(kVersionField.size());
      // A repeated field fails even with the same number. After false, terms may hold fields read
      // earlier.
      if (terms.hasVersion || !ReadNumber(field, UINT64_MAX, terms.version)) return false;
      terms.hasVersion = true;
    } else if (field.starts_with(kExpiresField)) {
      uint64_t expires = 0;
      field.remove_prefix(kExpiresField.size());
      // The signed limit keeps the cast below from turning negative.
      if (terms.hasExpiry || !ReadNumber(field, INT64_MAX, expires)) return false;
      terms.hasExpiry = true;
      terms.expires = static_cast<int64_t>(expires);
    }
  }
  return true;
}

TermsCheck CheckListTerms(const ListTerms& terms, int64_t now, uint64_t minVersion) {
  // Expiry goes first: a list both expired and too old reports Expired.
  if (terms.hasExpiry && now >= terms.expires) return TermsCheck::Expired;
  if (terms.version < minVersion) return TermsCheck::BelowMinimum;
  return TermsCheck::Current;
}

}  // namespace tarvelo::signing
