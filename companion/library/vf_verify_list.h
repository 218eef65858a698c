/* VF_VerifyList, VF.dll's third export (ordinal 3): whether a list is the publisher's,
   unchanged and current, before an updater trusts its rows. Plain C, so an updater in
   any language can take the codes from here. */
#ifndef TARVELO_VF_VERIFY_LIST_H
#define TARVELO_VF_VERIFY_LIST_H

#include <wchar.h>

enum VfListCheck {
  VF_LIST_GOOD = 0,              /* signed by one of the keys, unchanged, current */
  VF_LIST_NO_SIGNATURE = 1,      /* listPath.minisig is missing or cannot be read */
  VF_LIST_BAD_SIGNATURE = 2,     /* not a minisign signature (truncated, damaged, over 64 KiB), or its
                                    trusted comment gives the version or expiry twice or unreadably */
  VF_LIST_BAD_KEYS = 3,          /* publicKeys holds no key, or a line that is not one */
  VF_LIST_UNKNOWN_KEY = 4,       /* made with none of the keys */
  VF_LIST_CHANGED = 5,           /* the list's bytes are not what was signed */
  VF_LIST_COMMENT_CHANGED = 6,   /* the trusted comment was changed after signing */
  VF_LIST_EXPIRED = 7,           /* its expiry has passed by the system clock */
  VF_LIST_OLD_VERSION = 8,       /* its version is below minVersion (no version counts as 0) */
  VF_LIST_UNREADABLE = 9         /* the list itself is missing or cannot be read */
};

#ifdef _WIN32
#ifdef __cplusplus
extern "C" {
#endif

/* listPath's signature is listPath followed by ".minisig". publicKeys holds one or more
   public keys as minisign writes them, the base64 line of each .pub file, one per line
   (a whole .pub file, comment line included, will do too). On VF_LIST_GOOD, *version (when
   not null) is the list's version, 0 when it has none. */
int __stdcall VF_VerifyList(const wchar_t* listPath, const char* publicKeys, unsigned long long minVersion,
                            unsigned long long* version);

#ifdef __cplusplus
}
#endif
#endif

#endif
