// The signed lists tests/companion/make_signed_lists.sh makes, and what VF_VerifyList
// and `tarvelo-cli verify-signature` must answer for each: one table for the i686
// library under the PE32 loader, its x86_64 twin under Wine and the CLI.
#pragma once

#include <cstdint>

#include "companion/library/vf_verify_list.h"

namespace tarvelo::testing {

struct SignedListCase {
  const char* list;        // in the folder of signed lists
  const char* keys[2];     // the .pub files trusted there, in order; nullptr ends
  uint64_t minVersion;
  int code;                // VF_VerifyList's answer
  uint64_t version;        // what it reports on VF_LIST_GOOD
  int exitStatus;          // verify-signature's
};

inline constexpr SignedListCase kSignedListCases[] = {
    {"good.xml", {"trusted.pub"}, 0, VF_LIST_GOOD, 5, 0},
    {"good.xml", {"trusted.pub"}, 5, VF_LIST_GOOD, 5, 0},
    {"good.xml", {"other.pub", "trusted.pub"}, 0, VF_LIST_GOOD, 5, 0},
    {"second-key.xml", {"trusted.pub", "other.pub"}, 0, VF_LIST_GOOD, 5, 0},
    {"no-terms.xml", {"trusted.pub"}, 0, VF_LIST_GOOD, 0, 0},
    {"minisign-prehashed.xml", {"trusted.pub"}, 4, VF_LIST_GOOD, 4, 0},
    {"minisign-legacy.xml", {"trusted.pub"}, 3, VF_LIST_GOOD, 3, 0},
    {"good.xml", {"other.pub"}, 0, VF_LIST_UNKNOWN_KEY, 0, 1},
    {"good.xml", {"trusted.pub"}, 6, VF_LIST_OLD_VERSION, 0, 1},
    {"no-terms.xml", {"trusted.pub"}, 1, VF_LIST_OLD_VERSION, 0, 1},
    {"changed-list.xml", {"trusted.pub"}, 0, VF_LIST_CHANGED, 0, 1},
    {"changed-signature.xml", {"trusted.pub"}, 0, VF_LIST_CHANGED, 0, 1},
    {"edited-comment.xml", {"trusted.pub"}, 0, VF_LIST_COMMENT_CHANGED, 0, 1},
    {"expired.xml", {"trusted.pub"}, 0, VF_LIST_EXPIRED, 0, 1},
    {"version-letters.xml", {"trusted.pub"}, 0, VF_LIST_BAD_SIGNATURE, 0, 1},
    {"version-space.xml", {"trusted.pub"}, 0, VF_LIST_BAD_SIGNATURE, 0, 1},
    {"version-empty.xml", {"trusted.pub"}, 0, VF_LIST_BAD_SIGNATURE, 0, 1},
    {"version-65-bits.xml", {"trusted.pub"}, 0, VF_LIST_BAD_SIGNATURE, 0, 1},
    {"truncated.xml", {"trusted.pub"}, 0, VF_LIST_BAD_SIGNATURE, 0, 2},
    {"oversized.xml", {"trusted.pub"}, 0, VF_LIST_BAD_SIGNATURE, 0, 2},
    {"unsigned.xml", {"trusted.pub"}, 0, VF_LIST_NO_SIGNATURE, 0, 2},
    {"orphan.xml", {"trusted.pub"}, 0, VF_LIST_UNREADABLE, 0, 2},
    {"good.xml", {"bad.pub"}, 0, VF_LIST_BAD_KEYS, 0, 2},
};

}  // namespace tarvelo::testing
