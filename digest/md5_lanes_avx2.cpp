// Sixteen messages at once: two groups of eight in 256-bit registers, their steps
// interleaved so that one group's steps fill the time the other's wait on the step
// before (see md5_lanes_avx512.cpp).
#include <immintrin.h>

#include "digest/md5_lane_kernels.h"

#define LANE_TARGET __attribute__((target("avx2")))

#define LANE_F(x, y, z) _mm256_xor_si256(z, _mm256_and_si256(x, _mm256_xor_si256(y, z)))
#define LANE_G(x, y, z) _mm256_xor_si256(y, _mm256_and_si256(z, _mm256_xor_si256(x, y)))
#define LANE_H(x, y, z) _mm256_xor_si256(_mm256_xor_si256(x, y), z)
#define LANE_I(x, y, z) _mm256_xor_si256(y, _mm256_or_si256(x, _mm256_xor_si256(z, ones)))
#define LANE_ROTATE(x, s) _mm256_or_si256(_mm256_slli_epi32(x, s), _mm256_srli_epi32(x, 32 - s))
#define LANE_STEP(f, a, b, c, d, k, t, s)                                                \
  a##0 = _mm256_add_epi32(_mm256_add_epi32(a##0, w[0][k]), _mm256_set1_epi32((int)(t))); \
  a##1 = _mm256_add_epi32(_mm256_add_epi32(a##1, w[1][k]), _mm256_set1_epi32((int)(t))); \
  a##0 = _mm256_add_epi32(a##0, f(b##0, c##0, d##0));                                    \
  a##1 = _mm256_add_epi32(a##1, f(b##1, c##1, d##1));                                    \
  a##0 = _mm256_add_epi32(LANE_ROTATE(a##0, s), b##0);                                   \
  a##1 = _mm256_add_epi32(LANE_ROTATE(a##1, s), b##1);

namespace tarvelo {
namespace {

// Lanes i and i + 4 share a register, one per 128-bit half, where the unpacks work as in
// the four-lane kernel; w[k] ends up with word k of lanes 0..7 in order.
LANE_TARGET inline void LoadWords(const unsigned char* const data[8], size_t offset, __m256i w[16]) {
  for (int q = 0; q < 4; ++q) {
    const size_t at = offset + 16 * static_cast<size_t>(q);
    __m256i r[4];
    for (int i = 0; i < 4; ++i) {
      const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data[i] + at));
      const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data[i + 4] + at));
      r[i] = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    }
    const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]);
    const __m256i t1 = _mm256_unpacklo_epi32(r[2], r[3]);
    const __m256i t2 = _mm256_unpackhi_epi32(r[0], r[1]);
    const __m256i t3 = _mm256_unpackhi_epi32(r[2], r[3]);
    w[4 * q] = _mm256_unpacklo_epi64(t0, t1);
    w[4 * q + 1] = _mm256_unpackhi_epi64(t0, t1);
    w[4 * q + 2] = _mm256_unpacklo_epi64(t2, t3);
    w[4 * q + 3] = _mm256_unpackhi_epi64(t2, t3);
  }
}

__m256i LANE_TARGET Load(const uint32_t* values) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
}

void LANE_TARGET Store(uint32_t* values, __m256i row) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(values), row); }

}  // namespace

// rows holds a, b, c and d of the 16 lanes, each row the first group's eight values and
// then the second's.
LANE_TARGET void Md5LanesAvx2(uint32_t rows[4 * 16], const unsigned char* const data[16], size_t blocks) {
  __m256i a0 = Load(rows), a1 = Load(rows + 8);
  __m256i b0 = Load(rows + 16), b1 = Load(rows + 24);
  __m256i c0 = Load(rows + 32), c1 = Load(rows + 40);
  __m256i d0 = Load(rows + 48), d1 = Load(rows + 56);
  const __m256i ones = _mm256_set1_epi32(-1);
  for (size_t offset = 0; blocks > 0; --blocks, offset += 64) {
    __m256i w[2][16];
    LoadWords(data, offset, w[0]);
    LoadWords(data + 8, offset, w[1]);
    const __m256i sa0 = a0, sb0 = b0, sc0 = c0, sd0 = d0;
    const __m256i sa1 = a1, sb1 = b1, sc1 = c1, sd1 = d1;
    MD5_LANE_ROUNDS(LANE_STEP, LANE_F, LANE_G, LANE_H, LANE_I)
    a0 = _mm256_add_epi32(a0, sa0);
    b0 = _mm256_add_epi32(b0, sb0);
    c0 = _mm256_add_epi32(c0, sc0);
    d0 = _mm256_add_epi32(d0, sd0);
    a1 = _mm256_add_epi32(a1, sa1);
    b1 = _mm256_add_epi32(b1, sb1);
    c1 = _mm256_add_epi32(c1, sc1);
    d1 = _mm256_add_epi32(d1, sd1);
  }
  Store(rows, a0);
  Store(rows + 8, a1);
  Store(rows + 16, b0);
  Store(rows + 24, b1);
  Store(rows + 32, c0);
  Store(rows + 40, c1);
  Store(rows + 48, d0);
  Store(rows + 56, d1);
}

}  // namespace tarvelo
