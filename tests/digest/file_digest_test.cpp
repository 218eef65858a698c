/*
 * Checks that FileDigest takes exactly 32 hex digits in either case, gives them back in upper
 * case, and otherwise stays unread with size 0.
 */
#include "digest/file_digest.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

TEST(FileDigest, KeptAsBytesAndGivenBackAsTheDigestRoutinesHex) {
  const struct {
    const char* hex;
    const char* shown;  // "" when the text is no digest
  } cases[] = {
      {"9A16F5A5DF99FB8BAAB9E1981D9104DE", "9A16F5A5DF99FB8BAAB9E1981D9104DE"},
      {"9a16f5a5df99fb8baab9e1981d9104de", "9A16F5A5DF99FB8BAAB9E1981D9104DE"},
      {"00000000000000000000000000000000", "00000000000000000000000000000000"},
      {"9A16F5A5DF99FB8BAAB9E1981D9104D", ""},
      {"9A16F5A5DF99FB8BAAB9E1981D9104DEF", ""},
      {"9A16F5A5DF99FB8BAAB9E1981D9104DG", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    const FileDigest digest = FileDigest::OfHex(c.hex, 5);
    const bool isDigest = *c.shown != '\0';
    EXPECT_EQ(digest.read, isDigest);
    EXPECT_EQ(digest.Hex(), c.shown);
    EXPECT_EQ(digest.size, isDigest ? 5 : 0);
    EXPECT_EQ(digest.Is("9a16F5A5DF99FB8BAAB9E1981D9104DE"), std::string(c.shown) == "9A16F5A5DF99FB8BAAB9E1981D9104DE");
    // For the 31-digit text the added 0 makes a well-formed digest, which an unread FileDigest
    // must still not match.
    EXPECT_FALSE(digest.Is(c.hex + std::string("0")));
  }
  // A digest of zeros is a valid value, so read has to tell it from no digest.
  EXPECT_FALSE(FileDigest{}.Is("00000000000000000000000000000000"));
}

}  // namespace
}  // namespace tarvelo
