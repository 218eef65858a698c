// Four messages at once in the 128-bit registers every x86-64 processor has.
#include <immintrin.h>

#include "digest/md5_lane_kernels.h"

// The instruction set is chosen per function, so the file needs no flags of its own and
// the i686 build stays on its baseline everywhere else.
#define LANE_TARGET __attribute__((target("sse2")))

#define LANE_F(x, y, z) _mm_xor_si128(z, _mm_and_si128(x, _mm_xor_si128(y, z)))
#define LANE_G(x, y, z) _mm_xor_si128(y, _mm_and_si128(z, _mm_xor_si128(x, y)))
#define LANE_H(x, y, z) _mm_xor_si128(_mm_xor_si128(x, y), z)
#define LANE_I(x, y, z) _mm_xor_si128(y, _mm_or_si128(x, _mm_xor_si128(z, ones)))
// The message word and the constant go in first: they do not wait for the previous step.
#define LANE_STEP(f, a, b, c, d, k, t, s)                                  \
  a = _mm_add_epi32(_mm_add_epi32(a, w[k]), _mm_set1_epi32((int)(t)));     \
  a = _mm_add_epi32(a, f(b, c, d));                                        \
  a = _mm_add_epi32(_mm_or_si128(_mm_slli_epi32(a, s), _mm_srli_epi32(a, 32 - s)), b);

namespace tarvelo {

LANE_TARGET void Md5LanesSse2(uint32_t rows[4 * 4], const unsigned char* const data[4], size_t blocks) {
  __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows));
  __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + 4));
  __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + 8));
  __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + 12));
  const __m128i ones = _mm_set1_epi32(-1);
  for (size_t offset = 0; blocks > 0; --blocks, offset += 64) {
    // w[k] holds word k of every lane: each lane's block is transposed four words at a time.
    __m128i w[16];
    for (int q = 0; q < 4; ++q) {
      const size_t at = offset + 16 * static_cast<size_t>(q);
      const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data[0] + at));
      const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data[1] + at));
      const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data[2] + at));
      const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data[3] + at));
      const __m128i t0 = _mm_unpacklo_epi32(r0, r1);
      const __m128i t1 = _mm_unpacklo_epi32(r2, r3);
      const __m128i t2 = _mm_unpackhi_epi32(r0, r1);
      const __m128i t3 = _mm_unpackhi_epi32(r2, r3);
      w[4 * q] = _mm_unpacklo_epi64(t0, t1);
      w[4 * q + 1] = _mm_unpackhi_epi64(t0, t1);
      w[4 * q + 2] = _mm_unpacklo_epi64(t2, t3);
      w[4 * q + 3] = _mm_unpackhi_epi64(t2, t3);
    }
    const __m128i a0 = a, b0 = b, c0 = c, d0 = d;
    MD5_LANE_ROUNDS(LANE_STEP, LANE_F, LANE_G, LANE_H, LANE_I)
    a = _mm_add_epi32(a, a0);
    b = _mm_add_epi32(b, b0);
    c = _mm_add_epi32(c, c0);
    d = _mm_add_epi32(d, d0);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(rows), a);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(rows + 4), b);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(rows + 8), c);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(rows + 12), d);
}

}  // namespace tarvelo
