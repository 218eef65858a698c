#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/utf8.h"
#include "common/windows_name.h"

namespace tarvelo {
namespace {

struct NamePair {
  const char* a;
  const char* b;
  bool oneFile;
};

TEST(WindowsNameKey, FoldsAsAWindowsFileSystemComparesNames) {
  const NamePair pairs[] = {
      {"bin\\\xD0\xA4.dll", "bin\\\xD1\x84.dll", true},       // Ф, ф
      {"\xCE\xA3.dat", "\xCF\x83.dat", true},                  // Σ, σ
      {"\xCF\x82.dat", "\xCE\xA3.dat", true},                  // final ς, Σ
      {"a/b.txt", "A\\B.TXT", true},                           // '/' is '\'
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", true},        // été, ÉTÉ
      {"\xC3\xBF", "\xC5\xB8", true},                          // ÿ, Ÿ
      {"\xC2\xB5", "\xCE\x9C", true},                          // micro sign, Μ
      {"\xC7\x85", "\xC7\x84", true},                          // title case ǅ, Ǆ
      {"\xC7\x86", "\xC7\x85", true},                          // ǆ, ǅ
      {"\xC4\xB1.txt", "I.TXT", true},                         // dotless ı upper-cases to I
      {"\xC4\xB1", "i", true},                                 // ı and i both upper-case to I
      {"\xC5\xBF", "s", true},                                 // long ſ upper-cases to S
      {"\xC9\x90", "\xE2\xB1\xAF", true},                      // ɐ, Ɐ: two bytes become three
      {"\xE2\xB1\xA5", "\xC8\xBA", true},                      // ⱥ, Ⱥ: three bytes become two
      {"\xEF\xBD\x81", "\xEF\xBC\xA1", true},                  // full-width ａ, Ａ
      {"\xD5\xA1", "\xD4\xB1", true},                          // Armenian ա, Ա
      {"a\xFF" "b", "A\xFF" "B", true},                        // a byte that is not UTF-8 stays
      {"\xC3\x9F", "SS", false},                               // ß has no simple upper case
      {"\xC3\x9F", "\xE1\xBA\x9E", false},                     // ß, capital ẞ
      {"i", "\xC4\xB0", false},                                // i, İ: no locale's rule applies
      {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", false},         // Deseret 𐐨, 𐐀: outside the BMP
      {"a\\\\b", "a\\b", false},                               // separators are not merged
      {"a\xFF", "a\xFE", false},
      {"\xE4\xB8", "\xE4\xB8\xAD", false},                     // a cut 中 is not 中
  };
  for (const NamePair& pair : pairs) {
    EXPECT_EQ(WindowsNameKey(pair.a) == WindowsNameKey(pair.b), pair.oneFile) << pair.a << " | " << pair.b;
  }
}

TEST(WindowsNameKey, IsTheUpperCaseNameWithBackslashes) {
  EXPECT_EQ(WindowsNameKey("bin/x64/\xD1\x84\xC3\x9F\xC4\xB1.dll"), "BIN\\X64\\\xD0\xA4\xC3\x9FI.DLL");
  EXPECT_EQ(WindowsNameKey("\xF0\x90\x90\xA8/\xE8\xB5\x84\xE6\xBA\x90"), "\xF0\x90\x90\xA8\\\xE8\xB5\x84\xE6\xBA\x90");
  // Bytes that are not UTF-8 are kept one by one, around characters that still fold.
  EXPECT_EQ(WindowsNameKey("\xFF" "a\xC3\xA9\xC3" "b\xE4\xB8"), "\xFF" "A\xC3\x89\xC3" "B\xE4\xB8");
  EXPECT_EQ(WindowsNameKey(std::string("a\0b", 3)), std::string("A\0B", 3));
  EXPECT_EQ(WindowsNameKey(""), "");
}

// Upper case of upper case changes nothing, and a character stays one character of
// the BMP, so a key is itself a name of the same length in UTF-16 units.
TEST(WindowsNameKey, FoldsEveryCharacterOfTheBmpOnceIntoOne) {
  for (uint32_t c = 0; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string name;
    AppendUtf8(name, static_cast<char32_t>(c));
    const std::string key = WindowsNameKey(name);
    size_t pos = 0;
    char32_t folded = 0;
    ASSERT_TRUE(DecodeUtf8(key, pos, folded)) << std::hex << c;
    EXPECT_EQ(pos, key.size()) << std::hex << c;
    EXPECT_LE(static_cast<uint32_t>(folded), 0xFFFFu) << std::hex << c;
    EXPECT_EQ(WindowsNameKey(key), key) << std::hex << c;
  }
}

// Each pair in NTFS's order; most of them in the other order by bytes.
TEST(WindowsNameLess, OrdersNamesAsNtfsKeepsThemInAFolder) {
  const struct {
    const char* first;
    const char* second;
  } pairs[] = {
      {"a", "B"},                                  // case folded
      {"Z", "_"},                                  // '_' after the upper-case letters
      {"b.txt", "_x"},                             // ... also after the lower-case ones
      {"[", "\\"},                                 // punctuation keeps its place
      {"ab", "ABC"},                               // a name before the longer names it begins
      {"A", "a"},                                  // folded equal: by bytes
      {"A.TXT", "a.txt"},
      {"\xD1\x84", "\xD0\xAF"},                    // ф (Ф U+0424), Я U+042F
      {"\xC3\xA9", "\xC3\x97"},                    // é (É U+00C9), × U+00D7
      {"\xC4\xB1", "J"},                           // dotless ı (I)
      {"\xF0\x9F\x98\x80", "\xEF\xBC\x88"},        // U+1F600 (D83D DE00), full-width ( U+FF08
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81"},    // the trail units decide
      {"\xF0\x9F\x98\x80", "\xFF"},                // a byte that is not UTF-8 is U+DCFF
      {"\xFF", "\xEF\xBC\x88"},
      {"\xC4\x80", "\xC3\xBF"},                    // Ā U+0100, ÿ (Ÿ U+0178)
  };
  for (const auto& pair : pairs) {
    EXPECT_TRUE(WindowsNameLess(pair.first, pair.second)) << pair.first << " | " << pair.second;
    EXPECT_FALSE(WindowsNameLess(pair.second, pair.first)) << pair.first << " | " << pair.second;
  }
  for (const char* name : {"", "a", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xFF"}) EXPECT_FALSE(WindowsNameLess(name, name));
}

}  // namespace
}  // namespace tarvelo
