// Thirty-two messages at once: two groups of sixteen in 512-bit registers, their steps
// interleaved. A step waits on the one before it, so one group alone leaves the vector
// units idle most of the time; the second group's steps fill that time (1.6 to 1.8
// times the bytes per second of one group on an AMD EPYC). One ternary-logic
// instruction is each round's function and one instruction the rotation.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "digest/md5_lane_kernels.h"

#define LANE_TARGET __attribute__((target("avx512f")))

// Truth tables indexed by (x << 2) | (y << 1) | z.
#define LANE_F(x, y, z) _mm512_ternarylogic_epi32(x, y, z, 0xCA)  // x ? y : z
#define LANE_G(x, y, z) _mm512_ternarylogic_epi32(x, y, z, 0xE4)  // z ? x : y
#define LANE_H(x, y, z) _mm512_ternarylogic_epi32(x, y, z, 0x96)  // x ^ y ^ z
#define LANE_I(x, y, z) _mm512_ternarylogic_epi32(x, y, z, 0x39)  // y ^ (x | ~z)
#define LANE_STEP(f, a, b, c, d, k, t, s)                                                \
  a##0 = _mm512_add_epi32(_mm512_add_epi32(a##0, w[0][k]), _mm512_set1_epi32((int)(t))); \
  a##1 = _mm512_add_epi32(_mm512_add_epi32(a##1, w[1][k]), _mm512_set1_epi32((int)(t))); \
  a##0 = _mm512_add_epi32(a##0, f(b##0, c##0, d##0));                                    \
  a##1 = _mm512_add_epi32(a##1, f(b##1, c##1, d##1));                                    \
  a##0 = _mm512_add_epi32(_mm512_rol_epi32(a##0, s), b##0);                              \
  a##1 = _mm512_add_epi32(_mm512_rol_epi32(a##1, s), b##1);

namespace tarvelo {
namespace {

// A 16 x 16 transpose of sixteen lanes' 64-byte blocks into w[m], word m of every lane:
// first a 4 x 4 of words inside each 128-bit chunk of four lanes (t[g][m], chunk j
// holding word 4j + m of lanes 4g..4g+3), then a 4 x 4 of chunks across the four groups.
LANE_TARGET inline void LoadWords(const unsigned char* const data[16], size_t offset, __m512i w[16]) {
  __m512i t[4][4];
  for (int g = 0; g < 4; ++g) {
    const __m512i l0 = _mm512_loadu_si512(data[4 * g] + offset);
    const __m512i l1 = _mm512_loadu_si512(data[4 * g + 1] + offset);
    const __m512i l2 = _mm512_loadu_si512(data[4 * g + 2] + offset);
    const __m512i l3 = _mm512_loadu_si512(data[4 * g + 3] + offset);
    const __m512i u0 = _mm512_unpacklo_epi32(l0, l1);
    const __m512i u1 = _mm512_unpacklo_epi32(l2, l3);
    const __m512i u2 = _mm512_unpackhi_epi32(l0, l1);
    const __m512i u3 = _mm512_unpackhi_epi32(l2, l3);
    t[g][0] = _mm512_unpacklo_epi64(u0, u1);
    t[g][1] = _mm512_unpackhi_epi64(u0, u1);
    t[g][2] = _mm512_unpacklo_epi64(u2, u3);
    t[g][3] = _mm512_unpackhi_epi64(u2, u3);
  }
  for (int m = 0; m < 4; ++m) {
    const __m512i p = _mm512_shuffle_i32x4(t[0][m], t[1][m], 0x44);  // A0 A1 B0 B1
    const __m512i q = _mm512_shuffle_i32x4(t[0][m], t[1][m], 0xEE);  // A2 A3 B2 B3
    const __m512i r = _mm512_shuffle_i32x4(t[2][m], t[3][m], 0x44);  // C0 C1 D0 D1
    const __m512i s = _mm512_shuffle_i32x4(t[2][m], t[3][m], 0xEE);  // C2 C3 D2 D3
    w[m] = _mm512_shuffle_i32x4(p, r, 0x88);       // A0 B0 C0 D0
    w[4 + m] = _mm512_shuffle_i32x4(p, r, 0xDD);   // A1 B1 C1 D1
    w[8 + m] = _mm512_shuffle_i32x4(q, s, 0x88);   // A2 B2 C2 D2
    w[12 + m] = _mm512_shuffle_i32x4(q, s, 0xDD);  // A3 B3 C3 D3
  }
}

}  // namespace

// rows holds a, b, c and d of the 32 lanes, each row the first group's sixteen values
// and then the second's.
LANE_TARGET void Md5LanesAvx512(uint32_t rows[4 * 32], const unsigned char* const data[32], size_t blocks) {
  __m512i a0 = _mm512_loadu_si512(rows), a1 = _mm512_loadu_si512(rows + 16);
  __m512i b0 = _mm512_loadu_si512(rows + 32), b1 = _mm512_loadu_si512(rows + 48);
  __m512i c0 = _mm512_loadu_si512(rows + 64), c1 = _mm512_loadu_si512(rows + 80);
  __m512i d0 = _mm512_loadu_si512(rows + 96), d1 = _mm512_loadu_si512(rows + 112);
  for (size_t offset = 0; blocks > 0; --blocks, offset += 64) {
    __m512i w[2][16];
    LoadWords(data, offset, w[0]);
    LoadWords(data + 16, offset, w[1]);
    const __m512i sa0 = a0, sb0 = b0, sc0 = c0, sd0 = d0;
    const __m512i sa1 = a1, sb1 = b1, sc1 = c1, sd1 = d1;
    MD5_LANE_ROUNDS(LANE_STEP, LANE_F, LANE_G, LANE_H, LANE_I)
    a0 = _mm512_add_epi32(a0, sa0);
    b0 = _mm512_add_epi32(b0, sb0);
    c0 = _mm512_add_epi32(c0, sc0);
    d0 = _mm512_add_epi32(d0, sd0);
    a1 = _mm512_add_epi32(a1, sa1);
    b1 = _mm512_add_epi32(b1, sb1);
    c1 = _mm512_add_epi32(c1, sc1);
    d1 = _mm512_add_epi32(d1, sd1);
  }
  _mm512_storeu_si512(rows, a0);
  _mm512_storeu_si512(rows + 16, a1);
  _mm512_storeu_si512(rows + 32, b0);
  _mm512_storeu_si512(rows + 48, b1);
  _mm512_storeu_si512(rows + 64, c0);
  _mm512_storeu_si512(rows + 80, c1);
  _mm512_storeu_si512(rows + 96, d0);
  _mm512_storeu_si512(rows + 112, d1);
}

}  // namespace tarvelo
