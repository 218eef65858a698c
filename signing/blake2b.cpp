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

// The columns, then the diagonals, of the 4x4 working state.
constexpr unsigned char kMix[8][4] = {{0, 4, 8, 12}, {1, 5, 9, 13},  {2, 6, 10, 14}, {3, 7, 11, 15},
                                      {0, 5, 10, 15}, {1, 6, 11, 12}, {2, 7, 8, 13},  {3, 4, 9, 14}};

uint64_t RotateRight(uint64_t value, int bits) { return (value >> bits) | (value << (64 - bits)); }

uint64_t LoadLittleEndian(const unsigned char* at) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

void Compress(Blake2bState& state, bool last) {
  uint64_t m[16], v[16];
  for (int i = 0; i < 16; ++i) m[i] = LoadLittleEndian(state.block + 8 * i);
  for (int i = 0; i < 8; ++i) {
    v[i] = state.h[i];
    v[i + 8] = kIv[i];
  }
  v[12] ^= state.bytesLow;
  v[13] ^= state.bytesHigh;
  if (last) v[14] = ~v[14];
  for (int round = 0; round < 12; ++round) {
    const unsigned char* s = kSigma[round % 10];
    for (int g = 0; g < 8; ++g) {
      uint64_t &a = v[kMix[g][0]], &b = v[kMix[g][1]], &c = v[kMix[g][2]], &d = v[kMix[g][3]];
      a += b + m[s[2 * g]];
      d = RotateRight(d ^ a, 32);
      c += d;
      b = RotateRight(b ^ c, 24);
      a += b + m[s[2 * g + 1]];
      d = RotateRight(d ^ a, 16);
      c += d;
      b = RotateRight(b ^ c, 63);
    }
  }
  for (int i = 0; i < 8; ++i) state.h[i] ^= v[i] ^ v[i + 8];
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
// compressed as the last.
void Blake2bUpdate(Blake2bState& state, const unsigned char* bytes, size_t length) {
  while (length > 0) {
    if (state.blockUsed == sizeof state.block) {
      Count(state, sizeof state.block);
      Compress(state, false);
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
  Compress(state, true);
  for (size_t i = 0; i < kBlake2bBytes; ++i) digest[i] = static_cast<unsigned char>(state.h[i / 8] >> (8 * (i % 8)));
}

}  // namespace tarvelo::signing
