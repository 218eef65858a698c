// BLAKE2b-512 (RFC 7693), unkeyed: what a prehashed minisign signature signs. VF.dll
// hashes lists with this compact form, its rounds a loop, which keeps the library
// a third smaller than libsodium's fully unrolled one; the CLI uses libsodium's, and the
// tests hold both to the same output. Freestanding.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvelo::signing {

inline constexpr size_t kBlake2bBytes = 64;

struct Blake2bState {
  uint64_t h[8];
  uint64_t bytesLow, bytesHigh;  // bytes hashed so far, 128 bits
  unsigned char block[128];
  size_t blockUsed;
};

void Blake2bInit(Blake2bState& state);
void Blake2bUpdate(Blake2bState& state, const unsigned char* bytes, size_t length);
void Blake2bFinal(Blake2bState& state, unsigned char (&digest)[kBlake2bBytes]);

}  // namespace tarvelo::signing
