// Eight messages at once in 256-bit registers.
#include <immintrin.h>

#include "scan/md5_lane_kernels.h"

#define LANE_TARGET __attribute__((target("avx2")))

// Takes the bits of y where x is set and those of z elsewhere, in three operations instead of
// four.
#define LANE_F(x, y, z) _mm256_xor_si256(z, _mm256_and_si256(x, _mm256_xor_si256(y, z)))
#define LANE_G(x, y, z) _mm256_xor_si256(y, _mm256_and_si256(z, _mm256_xor_si256(x, y)))
#define LANE_H(x, y, z) _mm256_xor_si256(_mm256_xor_si256(x, y), z)
// AVX2 has no NOT, so z is inverted by XOR with ones, a local of the function that uses the macro.
#define LANE_I(x, y, z) _mm256_xor_si256(y, _mm256_or_si256(x, _mm256_xor_si256(z, ones)))
// AVX2 has no 32-bit rotate, so two shifts are joined: for s = 7, 7 left and 25 right. The macro
// reads the local w and expands to several statements, so it needs braces under an if.
#define LANE_STEP(f, a, b, c, d, k, t, s)                                        \
  a = _mm256_add_epi32(_mm256_add_epi32(a, w[k]), _mm256_set1_epi32((int)(t))); \
  a = _mm256_add_epi32(a, f(b, c, d));                                           \
  a = _mm256_add_epi32(_mm256_or_si256(_mm256_slli_epi32(a, s), _mm256_srli_epi32(a, 32 - s)), b);

namespace tarvelo {

// rows holds a for lanes 0 to 7, then b, c and d likewise, and is updated in place, so a later
// call can continue the messages. Each lane advances by the same number of whole 64-byte blocks.
LANE_TARGET void Md5LanesAvx2(uint32_t rows[4 * 8], const unsigned char* const data[8], size_t blocks) {
  __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows));
  __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + 8));
  __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + 16));
  __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + 24));
  const __m256i ones = _mm256_set1_epi32(-1);
  for (size_t offset = 0; blocks > 0; --blocks, offset += 64) {
    // Lanes i and i + 4 share a register, one per 128-bit half, where the unpacks work
    // as in the four-lane kernel; w[k] ends up with word k of lanes 0..7 in order.
    __m256i w[16];
    for (int q = 0; q < 4; ++q) {
      const size_t at = offset + 16 * static_cast<size_t>(q);
      __m256i r[4];
      for (int i = 0; i < 4; ++i) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data[i] + at));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data[i + 4] + at));
        r[i] = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
      }
      // For q = 0, the lower half of t0 holds word 0 of lanes 0 and 1, then word 1 of both; t1 has
      // the same for lanes 2 and 3. Joining their low 64 bits gives word 0 of lanes 0 to 3.
      const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]);
      const __m256i t1 = _mm256_unpacklo_epi32(r[2], r[3]);
      const __m256i t2 = _mm256_unpackhi_epi32(r[0], r[1]);
      const __m256i t3 = _mm256_unpackhi_epi32(r[2], r[3]);
      w[4 * q] = _mm256_unpacklo_epi64(t0, t1);
      w[4 * q + 1] = _mm256_unpackhi_epi64(t0, t1);
      w[4 * q + 2] = _mm256_unpacklo_epi64(t2, t3);
      w[4 * q + 3] = _mm256_unpackhi_epi64(t2, t3);
    }
    // The rounds overwrite a to d, and MD5 adds the state from before the block to their result.
    const __m256i a0 = a, b0 = b, c0 = c, d0 = d;
    MD5_LANE_ROUNDS(LANE_STEP, LANE_F, LANE_G, LANE_H, LANE_I)
    a = _mm256_add_epi32(a, a0);
    b = _mm256_add_epi32(b, b0);
    c = _mm256_add_epi32(c, c0);
    d = _mm256_add_epi32(d, d0);
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows), a);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows + 8), b);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows + 16), c);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows + 24), d);
}

}  // namespace tarvelo
