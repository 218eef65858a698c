#include "signing/blake2b.h"

namespace tarvelo::signing {
namespace {

constexpr uint64_t kIv[8] = {0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL,
                             0xa54ff53a5f1d36f1ULL, 0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL,
                             0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL};

// The message word order of each round; rounds 10 and 11 repeat rounds 0 and 1.
constexpr unsigned char kSigma[10][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4}, {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13}, {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11}, {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5}, {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
};

uint64_t RotateRight(uint64_t value, int bits) { return (value >> bits) | (value << (64 - bits)); }

uint64_t LoadLittleEndian(const unsigned char* at) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

// The mixing of four state words with two message words.
inline void Mix(uint64_t& a, uint64_t& b, uint64_t& c, uint64_t& d, uint64_t x, uint64_t y) {
  a += b + x;
  d = RotateRight(d ^ a, 32);
  c += d;
  b = RotateRight(b ^ c, 24);
  a += b + y;
  d = RotateRight(d ^ a, 16);
  c += d;
  b = RotateRight(b ^ c, 63);
}

// The working state lives in sixteen locals, which the compiler keeps in registers.
void Compress(Blake2bState& state, const unsigned char* block, bool last) {
  uint64_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = LoadLittleEndian(block + 8 * i);
  uint64_t v0 = state.h[0], v1 = state.h[1], v2 = state.h[2], v3 = state.h[3];
  uint64_t v4 = state.h[4], v5 = state.h[5], v6 = state.h[6], v7 = state.h[7];
  uint64_t v8 = kIv[0], v9 = kIv[1], v10 = kIv[2], v11 = kIv[3];
  uint64_t v12 = kIv[4] ^ state.bytesLow, v13 = kIv[5] ^ state.bytesHigh;
  uint64_t v14 = last ? ~kIv[6] : kIv[6], v15 = kIv[7];
  // The columns, then the diagonals.
  auto round = [&](const unsigned char* s) __attribute__((always_inline)) {
    Mix(v0, v4, v8, v12, m[s[0]], m[s[1]]);
    Mix(v1, v5, v9, v13, m[s[2]], m[s[3]]);
    Mix(v2, v6, v10, v14, m[s[4]], m[s[5]]);
    Mix(v3, v7, v11, v15, m[s[6]], m[s[7]]);
    Mix(v0, v5, v10, v15, m[s[8]], m[s[9]]);
    Mix(v1, v6, v11, v12, m[s[10]], m[s[11]]);
    Mix(v2, v7, v8, v13, m[s[12]], m[s[13]]);
    Mix(v3, v4, v9, v14, m[s[14]], m[s[15]]);
  };
#if defined(__x86_64__)
  // Written out, the rounds read the message words at fixed places: a third faster
  // for 6 KB more code.
  round(kSigma[0]);
  round(kSigma[1]);
  round(kSigma[2]);
  round(kSigma[3]);
  round(kSigma[4]);
  round(kSigma[5]);
  round(kSigma[6]);
  round(kSigma[7]);
  round(kSigma[8]);
  round(kSigma[9]);
  round(kSigma[0]);
  round(kSigma[1]);
#else
  // With each word in two 32-bit registers, written-out rounds would be 20 KB; the
  // loop keeps it a few hundred bytes.
  for (int r = 0; r < 12; ++r) round(kSigma[r % 10]);
#endif
  state.h[0] ^= v0 ^ v8;
  state.h[1] ^= v1 ^ v9;
  state.h[2] ^= v2 ^ v10;
  state.h[3] ^= v3 ^ v11;
  state.h[4] ^= v4 ^ v12;
  state.h[5] ^= v5 ^ v13;
  state.h[6] ^= v6 ^ v14;
  state.h[7] ^= v7 ^ v15;
}

void Count(Blake2bState& state, size_t bytes) {
  state.bytesLow += bytes;
  if (state.bytesLow < bytes) ++state.bytesHigh;
}

}  // namespace

void Blake2bInit(Blake2bState& state) {
  for (int i = 0; i < 8; ++i) state.h[i] = kIv[i];
  // Parameter block: digest length 64, no key, fan-out and depth 1.
  state.h[0] ^= 0x01010000ULL ^ kBlake2bBytes;
  state.bytesLow = state.bytesHigh = 0;
  state.blockUsed = 0;
}

// A full block is compressed only once more bytes follow: the last one must be
// compressed as the last. Whole blocks of the input are compressed where they lie.
void Blake2bUpdate(Blake2bState& state, const unsigned char* bytes, size_t length) {
  while (length > 0) {
    while (state.blockUsed == 0 && length > sizeof state.block) {
      Count(state, sizeof state.block);
      Compress(state, bytes, false);
      bytes += sizeof state.block;
      length -= sizeof state.block;
    }
    if (state.blockUsed == sizeof state.block) {
      Count(state, sizeof state.block);
      Compress(state, state.block, false);
      state.blockUsed = 0;
    }
    size_t take = sizeof state.block - state.blockUsed;
    if (take > length) take = length;
    for (size_t i = 0; i < take; ++i) state.block[state.blockUsed + i] = bytes[i];
    state.blockUsed += take;
    bytes += take;
    length -= take;
  }
}

void Blake2bFinal(Blake2bState& state, unsigned char (&digest)[kBlake2bBytes]) {
  Count(state, state.blockUsed);
  for (size_t i = state.blockUsed; i < sizeof state.block; ++i) state.block[i] = 0;
  Compress(state, state.block, true);
  for (size_t i = 0; i < kBlake2bBytes; ++i) digest[i] = static_cast<unsigned char>(state.h[i / 8] >> (8 * (i % 8)));
}

}  // namespace tarvelo::signing
