// MD5 (RFC 1321). Free of the C and C++ libraries so the companion library can carry
// the very same code.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace tarvelo {

struct Md5State {
  uint32_t a, b, c, d;
  uint64_t length;           // bytes hashed so far
  unsigned char buffer[64];  // pending bytes of the current 64-byte block
};

void Md5Init(Md5State* state);
void Md5Update(Md5State* state, const void* data, size_t length);
void Md5Final(Md5State* state, unsigned char digest[16]);

// Two hex digits per byte, high nibble first; 32 characters, no terminator written.
void Md5ToHex(const unsigned char digest[16], char out[32], bool upperCase);

// The lower-case digest text of one buffer.
void Md5HexOf(const void* data, size_t length, char out[32]);

}  // namespace tarvelo
