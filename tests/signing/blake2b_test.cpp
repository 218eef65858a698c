/*
 * Checks the BLAKE2b code against libsodium's 64-byte digest of the same data. Bytes makes the
 * input, Libsodium hashes it in one call, and Compact feeds it through init, updates and final in
 * pieces; the digests are compared as hex text.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <string>
#include <vector>

#include "signing/blake2b.h"

namespace tarvelo {
namespace {

std::vector<unsigned char> Bytes(size_t count) {
  std::vector<unsigned char> bytes(count);
  // The fixed seed makes a failure repeatable. It must not be zero, because shifts and xors of
  // zero give only zeros.
  uint32_t x = 2463534242u;
  for (unsigned char& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<unsigned char>(x);
  }
  return bytes;
}

std::string Hex(const unsigned char* bytes, size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < count; ++i) text += {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 15]};
  return text;
}

std::string Libsodium(const std::vector<unsigned char>& data) {
  unsigned char digest[64];
  crypto_generichash(digest, sizeof digest, data.data(), data.size(), nullptr, 0);
  return Hex(digest, sizeof digest);
}

// Fed in pieces of `piece` bytes (the last one shorter).
std::string Compact(const std::vector<unsigned char>& data, size_t piece) {
  signing::Blake2bState state;
  signing::Blake2bInit(state);
  // Empty data makes no update call, so final then follows init directly.
  for (size_t at = 0; at < data.size(); at += piece) {
    signing::Blake2bUpdate(state, data.data() + at, std::min(piece, data.size() - at));
  }
  unsigned char digest[signing::kBlake2bBytes];
  signing::Blake2bFinal(state, digest);
  return Hex(digest, sizeof digest);
}

TEST(Blake2bTest, GivesLibsodiumsDigestAtEveryBlockBoundaryAndPieceSize) {
  // RFC 7693's own example: BLAKE2b-512("abc").
  EXPECT_EQ(Compact({'a', 'b', 'c'}, 3),
            "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
            "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923");
  // Blocks are 128 bytes, and the last one is compressed differently, so a full block may be
  // finished only once it is known whether more data follows.
  for (size_t length : {0, 1, 127, 128, 129, 255, 256, 257, 1000, 65536 + 3}) {
    std::vector<unsigned char> data = Bytes(length);
    std::string expected = Libsodium(data);
    for (size_t piece : {size_t{1}, size_t{7}, size_t{128}, size_t{200}, size_t{4096}, length + 1}) {
      EXPECT_EQ(Compact(data, piece), expected) << length << " bytes in pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace tarvelo
