/* The README's C example for checking a signature, compiled as a reader would copy it
   (the build extracts it into readme_signature_check.inc) and run under AddressSanitizer
   on signatures made here: a good one, one with the longest comment it takes, and one
   whose comment is longer than its buffer. */
#include <sodium.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int CheckSignature(const unsigned char* pub, const unsigned char* sig, const unsigned char* global,
                          const unsigned char* comment, size_t comment_len, const unsigned char* list,
                          size_t list_len) {
#include "readme_signature_check.inc"
  return good;
}

int main(void) {
  if (sodium_init() < 0) return 2;
  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES], secretKey[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(publicKey, secretKey);
  unsigned char pub[42], sig[74], global[64], hash[crypto_generichash_BYTES_MAX];
  memcpy(pub, "Ed", 2);
  randombytes_buf(pub + 2, 8);
  memcpy(pub + 10, publicKey, 32);
  static const unsigned char list[] = "<UpdateList/>";
  crypto_generichash(hash, sizeof hash, list, sizeof list - 1, NULL, 0);
  memcpy(sig, "ED", 2);
  memcpy(sig + 2, pub + 2, 8);
  crypto_sign_detached(sig + 10, NULL, hash, sizeof hash, secretKey);

  const struct {
    size_t commentLength;
    int good;
  } cases[] = {{40, 1}, {8192, 1}, {8193, 0}, {100000, 0}};
  int failed = 0;
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const size_t length = cases[i].commentLength;
    unsigned char* signedPart = malloc(64 + length);
    if (!signedPart) return 2;
    memcpy(signedPart, sig + 10, 64);
    memset(signedPart + 64, 'c', length);
    crypto_sign_detached(global, NULL, signedPart, 64 + length, secretKey);
    const int good = CheckSignature(pub, sig, global, signedPart + 64, length, list, sizeof list - 1);
    if (good != cases[i].good) {
      fprintf(stderr, "a comment of %zu bytes: the example says %d, expected %d\n", length, good, cases[i].good);
      ++failed;
    }
    free(signedPart);
  }
  printf("%d passed, %d failed\n", (int)(sizeof cases / sizeof cases[0]) - failed, failed);
  return failed == 0 ? 0 : 1;
}
