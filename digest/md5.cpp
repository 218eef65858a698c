/*
 * Computes MD5 for one stream at a time. After Md5Init, updates of any length gather an unfinished
 * 64-byte block in the state's buffer, while complete blocks are hashed straight from the caller's
 * memory. Md5Final sends the padding through the same update path and then writes out the chaining
 * values. The length in the state serves twice: its remainder by 64 tells how full the buffer is,
 * and the whole of it gives the bit count that ends the padding.
 */
#include "digest/md5.h"

namespace tarvelo {
namespace {

// bits must lie between 1 and 31, since a shift by 32 is undefined; the steps use 4 to 23.
// Rotating 0x80000001 by 4 gives 0x00000018.
inline uint32_t RotateLeft(uint32_t value, int bits) {
  return (value << bits) | (value >> (32 - bits));
}

// Assembled byte by byte, so p needs no alignment and the machine's byte order does not matter: 01
// 02 03 04 gives 0x04030201.
inline uint32_t LoadLittleEndian(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

void CopyBytes(unsigned char* to, const unsigned char* from, size_t count) {
  for (size_t i = 0; i < count; ++i) to[i] = from[i];
}

// The four rounds of RFC 1321, written out so the compiler keeps everything in registers.
// F and G use forms with one operation less than the RFC's, giving the same values.
#define MD5_STEP(f, a, b, c, d, x, t, s) \
  a += f(b, c, d) + (x) + (t);           \
  a = RotateLeft(a, s) + b;
// A set bit of x selects y's bit and a clear one z's; MD5_G selects x or y by z in the same way.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

void ProcessBlocks(Md5State* state, const unsigned char* data, size_t blocks) {
  uint32_t a = state->a, b = state->b, c = state->c, d = state->d;
  for (; blocks > 0; --blocks, data += 64) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian(data + 4 * i);
    // These are added back after the 64 steps, and the sums are what the next block starts from,
    // so the blocks of one stream must be hashed in order.
    const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

    // A step changes only its first variable. Rotating the names from step to step therefore
    // replaces moving the values, and each step needs the result of the one before it.
    MD5_STEP(MD5_F, a, b, c, d, x[0], 0xd76aa478, 7)
    MD5_STEP(MD5_F, d, a, b, c, x[1], 0xe8c7b756, 12)
    MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070db, 17)
    MD5_STEP(MD5_F, b, c, d, a, x[3], 0xc1bdceee, 22)
    MD5_STEP(MD5_F, a, b, c, d, x[4], 0xf57c0faf, 7)
    MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787c62a, 12)
    MD5_STEP(MD5_F, c, d, a, b, x[6], 0xa8304613, 17)
    MD5_STEP(MD5_F, b, c, d, a, x[7], 0xfd469501, 22)
    MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098d8, 7)
    MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8b44f7af, 12)
    MD5_STEP(MD5_F, c, d, a, b, x[10], 0xffff5bb1, 17)
    MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895cd7be, 22)
    MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6b901122, 7)
    MD5_STEP(MD5_F, d, a, b, c, x[13], 0xfd987193, 12)
    MD5_STEP(MD5_F, c, d, a, b, x[14], 0xa679438e, 17)
    MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49b40821, 22)

    MD5_STEP(MD5_G, a, b, c, d, x[1], 0xf61e2562, 5)
    MD5_STEP(MD5_G, d, a, b, c, x[6], 0xc040b340, 9)
    MD5_STEP(MD5_G, c, d, a, b, x[11], 0x265e5a51, 14)
    MD5_STEP(MD5_G, b, c, d, a, x[0], 0xe9b6c7aa, 20)
    MD5_STEP(MD5_G, a, b, c, d, x[5], 0xd62f105d, 5)
    MD5_STEP(MD5_G, d, a, b, c, x[10], 0x02441453, 9)
    MD5_STEP(MD5_G, c, d, a, b, x[15], 0xd8a1e681, 14)
    MD5_STEP(MD5_G, b, c, d, a, x[4], 0xe7d3fbc8, 20)
    MD5_STEP(MD5_G, a, b, c, d, x[9], 0x21e1cde6, 5)
    MD5_STEP(MD5_G, d, a, b, c, x[14], 0xc33707d6, 9)
    MD5_STEP(MD5_G, c, d, a, b, x[3], 0xf4d50d87, 14)
    MD5_STEP(MD5_G, b, c, d, a, x[8], 0x455a14ed, 20)
    MD5_STEP(MD5_G, a, b, c, d, x[13], 0xa9e3e905, 5)
    MD5_STEP(MD5_G, d, a, b, c, x[2], 0xfcefa3f8, 9)
    MD5_STEP(MD5_G, c, d, a, b, x[7], 0x676f02d9, 14)
    MD5_STEP(MD5_G, b, c, d, a, x[12], 0x8d2a4c8a, 20)

    MD5_STEP(MD5_H, a, b, c, d, x[5], 0xfffa3942, 4)
    MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771f681, 11)
    MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6d9d6122, 16)
    MD5_STEP(MD5_H, b, c, d, a, x[14], 0xfde5380c, 23)
    MD5_STEP(MD5_H, a, b, c, d, x[1], 0xa4beea44, 4)
    MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4bdecfa9, 11)
    MD5_STEP(MD5_H, c, d, a, b, x[7], 0xf6bb4b60, 16)
    MD5_STEP(MD5_H, b, c, d, a, x[10], 0xbebfbc70, 23)
    MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289b7ec6, 4)
    MD5_STEP(MD5_H, d, a, b, c, x[0], 0xeaa127fa, 11)
    MD5_STEP(MD5_H, c, d, a, b, x[3], 0xd4ef3085, 16)
    MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881d05, 23)
    MD5_STEP(MD5_H, a, b, c, d, x[9], 0xd9d4d039, 4)
    MD5_STEP(MD5_H, d, a, b, c, x[12], 0xe6db99e5, 11)
    MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1fa27cf8, 16)
    MD5_STEP(MD5_H, b, c, d, a, x[2], 0xc4ac5665, 23)

    MD5_STEP(MD5_I, a, b, c, d, x[0], 0xf4292244, 6)
    MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432aff97, 10)
    MD5_STEP(MD5_I, c, d, a, b, x[14], 0xab9423a7, 15)
    MD5_STEP(MD5_I, b, c, d, a, x[5], 0xfc93a039, 21)
    MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655b59c3, 6)
    MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8f0ccc92, 10)
    MD5_STEP(MD5_I, c, d, a, b, x[10], 0xffeff47d, 15)
    MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845dd1, 21)
    MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6fa87e4f, 6)
    MD5_STEP(MD5_I, d, a, b, c, x[15], 0xfe2ce6e0, 10)
    MD5_STEP(MD5_I, c, d, a, b, x[6], 0xa3014314, 15)
    MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4e0811a1, 21)
    MD5_STEP(MD5_I, a, b, c, d, x[4], 0xf7537e82, 6)
    MD5_STEP(MD5_I, d, a, b, c, x[11], 0xbd3af235, 10)
    MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2ad7d2bb, 15)
    MD5_STEP(MD5_I, b, c, d, a, x[9], 0xeb86d391, 21)

    a += a0;
    b += b0;
    c += c0;
    d += d0;
  }
  state->a = a;
  state->b = b;
  state->c = c;
  state->d = d;
}

#undef MD5_STEP
#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I

void StoreLittleEndian(unsigned char* p, uint32_t value) {
  p[0] = static_cast<unsigned char>(value);
  p[1] = static_cast<unsigned char>(value >> 8);
  p[2] = static_cast<unsigned char>(value >> 16);
  p[3] = static_cast<unsigned char>(value >> 24);
}

}  // namespace

// The buffer stays unset, because a length of zero already says that nothing in it is pending.
void Md5Init(Md5State* state) {
  state->a = 0x67452301;
  state->b = 0xefcdab89;
  state->c = 0x98badcfe;
  state->d = 0x10325476;
  state->length = 0;
}

void Md5Update(Md5State* state, const void* data, size_t length) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Must be read before the length grows, or it would no longer tell where the buffered bytes end.
  size_t pending = static_cast<size_t>(state->length % 64);
  state->length += length;
  if (pending > 0) {
    size_t fill = 64 - pending;
    // Too short to complete the block, so the piece is only appended. With 60 bytes pending, a
    // piece of 10 goes on instead: 4 bytes complete the block and 6 end up at the buffer's start.
    if (length < fill) {
      CopyBytes(state->buffer + pending, bytes, length);
      return;
    }
    CopyBytes(state->buffer + pending, bytes, fill);
    ProcessBlocks(state, state->buffer, 1);
    bytes += fill;
    length -= fill;
  }
  size_t whole = length / 64;
  if (whole > 0) {
    ProcessBlocks(state, bytes, whole);
    bytes += whole * 64;
    length -= whole * 64;
  }
  // Fewer than 64 bytes are left, and whatever was buffered has been hashed, so the rest goes to
  // the buffer's start.
  CopyBytes(state->buffer, bytes, length);
}

// Afterwards the chaining values include the padding, so the state cannot take more data until
// Md5Init resets it.
void Md5Final(Md5State* state, unsigned char digest[16]) {
  uint64_t bitLength = state->length * 8;
  size_t pending = static_cast<size_t>(state->length % 64);
  // The longest padding is 64 bytes, when 56 are pending, and 8 for the bit count follow.
  unsigned char padding[72] = {0x80};
  // Fills up to byte 56 of a block, with at least one byte for the 0x80 mark. With 55 pending that
  // is 1 byte; with 60 it is 60, running into a second block.
  size_t padLength = pending < 56 ? 56 - pending : 120 - pending;
  for (int i = 0; i < 8; ++i) padding[padLength + i] = static_cast<unsigned char>(bitLength >> (8 * i));
  // Md5Update would count the padding into the length; it is not hashed data.
  uint64_t length = state->length;
  // This ends exactly on a block boundary, so every pending byte is hashed before the digest is
  // stored.
  Md5Update(state, padding, padLength + 8);
  state->length = length;
  StoreLittleEndian(digest, state->a);
  StoreLittleEndian(digest + 4, state->b);
  StoreLittleEndian(digest + 8, state->c);
  StoreLittleEndian(digest + 12, state->d);
}

void Md5ToHex(const unsigned char digest[16], char out[32], bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  for (int i = 0; i < 16; ++i) {
    out[2 * i] = digits[digest[i] >> 4];
    out[2 * i + 1] = digits[digest[i] & 0x0F];
  }
}

// A length of zero is valid and gives the digest of empty input, d41d8cd98f00b204e9800998ecf8427e.
void Md5HexOf(const void* data, size_t length, char out[32]) {
  Md5State state;
  Md5Init(&state);
  Md5Update(&state, data, length);
  unsigned char digest[16];
  Md5Final(&state, digest);
  Md5ToHex(digest, out, false);
}

}  // namespace tarvelo
