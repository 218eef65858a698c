#include <gtest/gtest.h>

#include "common/gbk.h"
#include "common/utf8.h"

namespace tarvelo {
namespace {

TEST(Gbk, ConvertsBothWays) {
  // 文件 is CE C4 BC FE in GBK.
  auto gbk = Utf8ToGbk("a文件\\b");
  ASSERT_TRUE(gbk);
  EXPECT_EQ(*gbk, "a\xCE\xC4\xBC\xFE\\b");
  auto back = GbkToUtf8(*gbk);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, "a文件\\b");
  EXPECT_EQ(Utf8ToGbk(""), std::string());
}

TEST(Gbk, ReportsWhatItCannotHold) {
  EXPECT_FALSE(Utf8ToGbk("emoji \xF0\x9F\x98\x80"));  // U+1F600 is outside GBK
  EXPECT_FALSE(Utf8ToGbk("bad \xC3"));                 // truncated UTF-8
  EXPECT_FALSE(GbkToUtf8("\xCE"));                     // lead byte without its trail
}

// The Unicode tag characters (U+E0000 to U+E007F) are not in GBK either. A converter
// that drops them instead would write a list naming another file: "a<tag>b" as "ab".
TEST(Gbk, RefusesTagCharactersRatherThanDroppingThem) {
  const char* names[] = {
      "a\xF3\xA0\x80\x80" "b",          // U+E0000, the first
      "\xF3\xA0\x81\xBF",               // U+E007F, the last (a cancel tag)
      "\xE6\x96\x87\xF3\xA0\x80\xA1.txt",  // 文 and U+E0021
  };
  for (const char* name : names) EXPECT_FALSE(Utf8ToGbk(name)) << name;
  // Their neighbours outside the range are no more GBK, and refused as before.
  EXPECT_FALSE(Utf8ToGbk("\xF3\xA0\x82\x80"));  // U+E0080
  EXPECT_FALSE(Utf8ToGbk("\xF3\x9F\xBF\xBF"));  // U+DFFFF
}

TEST(Utf8, DecodesAndRejectsMalformedSequences) {
  EXPECT_TRUE(IsValidUtf8("plain 文件 \xF0\x9F\x98\x80"));
  for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xE6\x96"}) {
    EXPECT_FALSE(IsValidUtf8(bad)) << bad;
  }
}

TEST(Utf8, RoundTripsThroughUtf16) {
  std::string text = "C:\\发布\\\xF0\x9F\x98\x80.txt";
  std::wstring wide = Utf8ToWide(text);
  EXPECT_EQ(wide.size(), 12u);  // the emoji takes a surrogate pair
  EXPECT_EQ(WideToUtf8(wide), text);
}

TEST(Utf8, CountsTheUnitsUtf16Takes) {
  // Each byte of a malformed sequence is one unit, as it becomes one U+FFFD.
  for (const char* text :
       {"", "a.txt", "C:\\\xE5\x8F\x91\xE5\xB8\x83\\\xF0\x9F\x98\x80.txt", "\xC0\xAF\xE6\x96", "a\xFF\xF0\x90\x80"}) {
    EXPECT_EQ(Utf16Length(text), Utf8ToWide(text).size()) << text;
  }
}

}  // namespace
}  // namespace tarvelo
