#include <gtest/gtest.h>

#include <string>

#include "digest/md5.h"

namespace tarvelo {
namespace {

std::string HexOf(const std::string& bytes) {
  char hex[32];
  Md5HexOf(bytes.data(), bytes.size(), hex);
  return std::string(hex, 32);
}

// The test suite of RFC 1321, appendix A.5.
TEST(Md5, MatchesTheReferenceSuite) {
  const struct {
    std::string input;
    std::string digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(HexOf(c.input), c.digest) << c.input;
}

// Padding crosses into a second block at 56 bytes; every split of the input must agree.
TEST(Md5, PiecewiseUpdatesEqualOneUpdate) {
  std::string data;
  for (int i = 0; i < 300; ++i) data += static_cast<char>(i * 7 + 3);
  for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 300u}) {
    std::string input = data.substr(0, length);
    for (size_t split = 0; split <= length; split += 13) {
      Md5State state;
      Md5Init(&state);
      Md5Update(&state, input.data(), split);
      Md5Update(&state, input.data() + split, length - split);
      unsigned char digest[16];
      Md5Final(&state, digest);
      char hex[32];
      Md5ToHex(digest, hex, false);
      EXPECT_EQ(std::string(hex, 32), HexOf(input)) << length << " split at " << split;
    }
  }
}

TEST(Md5, HexTextKeepsLeadingZerosAndCase) {
  const unsigned char digest[16] = {0x00, 0x0a, 0xff, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
  char hex[32];
  Md5ToHex(digest, hex, false);
  EXPECT_EQ(std::string(hex, 32), "000aff10000000000000000000000001");
  Md5ToHex(digest, hex, true);
  EXPECT_EQ(std::string(hex, 32), "000AFF10000000000000000000000001");
}

}  // namespace
}  // namespace tarvelo
