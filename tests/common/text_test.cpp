/*
 * Checks the text helpers one by one, mostly through tables of input and expected result:
 * integers, case folding, search and replace, path parts and the ASCII test. Strings are UTF-8 and
 * offsets count bytes, so many rows mix Chinese text with Latin to catch code that cuts inside a
 * character or folds more than A to Z.
 */
#include <gtest/gtest.h>

#include "common/text.h"

namespace tarvelo {
namespace {

TEST(ParseInteger, ReadsLikeAtoiAfterFoldingFullWidthForms) {
  // Reading stops at the first character that cannot continue the number, and what was read so far
  // stands: "1.5" gives 1, while "- 8" gives 0 because the space ends it before a digit. Values
  // beyond either end of int64_t stop at that end instead of wrapping.
  const struct {
    const char* text;
    int64_t value;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"1.5", 1},
      {"  42", 42},
      {"\t\r\n-17xyz", -17},
      {"+8", 8},
      {"- 8", 0},
      {"１２３", 123},          // full-width digits
      {"－４５", -45},          // full-width minus
      {"＋６", 6},              // full-width plus
      {"　　７", 7},            // ideographic spaces
      {"１2３", 123},           // mixed widths
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"99999999999999999999999", INT64_MAX},
      {"-99999999999999999999999", INT64_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInteger(c.text), c.value) << c.text;
}

TEST(FormatInteger, PlainDigitsWithSign) {
  EXPECT_EQ(FormatInteger(0), "0");
  EXPECT_EQ(FormatInteger(-1), "-1");
  EXPECT_EQ(FormatInteger(1234567), "1234567");
  // INT64_MIN has no positive counterpart in int64_t, so a formatter that negates first and then
  // prints digits would overflow here.
  EXPECT_EQ(FormatInteger(INT64_MIN), "-9223372036854775808");
}

TEST(CaseFolding, OnlyLatinLettersFold) {
  EXPECT_EQ(ToAsciiLower("ABC xyz Ä 文件"), "abc xyz Ä 文件");
  EXPECT_TRUE(EqualsIgnoringAsciiCase("C:\\Pub\\A.TXT", "c:\\pub\\a.txt"));
  // In UTF-8 these are C3 84 and C3 A4. Neither byte is a Latin letter, so both stay as they are
  // and differ.
  EXPECT_FALSE(EqualsIgnoringAsciiCase("Ä", "ä"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("ab", "abc"));
}

TEST(FindText, CaseRulesAndCharacterBoundaries) {
  const size_t npos = std::string_view::npos;
  // The result is a byte offset: "目录\\" takes 3 + 3 + 1 bytes, so "文件" is found at 7. An empty
  // pattern is never found, not even at 0.
  const struct {
    const char* text;
    const char* pattern;
    bool caseSensitive;
    size_t from;
    size_t found;
  } cases[] = {
      {"app.exe", "EXE", false, 0, 4},
      {"app.exe", "EXE", true, 0, npos},
      {"aXa", "a", true, 1, 2},
      {"abc", "", false, 0, npos},
      {"ab", "abc", false, 0, npos},
      // "文" is E6 96 87 and "件" E4 BB B6: a pattern made of trailing and leading
      // bytes must not match across two characters.
      {"文件", "\x87\xE4", true, 0, npos},
      {"文件", "\x87\xE4", false, 0, npos},
      {"\xE4\xBB\xB6\xBB", "\xBB", true, 0, npos},
      {"目录\\文件", "文件", false, 0, 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindText(c.text, c.pattern, c.caseSensitive, c.from), c.found) << c.text << " / " << c.pattern;
  }
}

TEST(ReplaceAllText, LeftToRightWithoutRescanning) {
  // The search goes on after the inserted text, so "a" replaced by "aa" ends at "aa" rather than
  // growing for ever. In "aaa" the first two letters are consumed and the third is too short to
  // match, which gives "ba".
  const struct {
    const char* text;
    const char* pattern;
    const char* replacement;
    bool caseSensitive;
    const char* result;
  } cases[] = {
      {"Tmp\\tmp.dat", "tmp", "cache", false, "cache\\cache.dat"},
      {"Tmp\\tmp.dat", "tmp", "cache", true, "Tmp\\cache.dat"},
      {"a", "a", "aa", false, "aa"},
      {"aaa", "aa", "b", false, "ba"},
      {"xyz", "", "q", false, "xyz"},
      {"[md5]|[MD5]", "[MD5]", "[MD5][MD5]", false, "[MD5][MD5]|[MD5][MD5]"},
      {"文件.TXT", ".txt", ".log", false, "文件.log"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceAllText(c.text, c.pattern, c.replacement, c.caseSensitive), c.result) << c.text;
  }
}

TEST(GetExtension, TextAfterTheLastDotOfTheLastComponent) {
  // A dot in a folder name does not count: "C:\\a.b\\list" has no extension.
  const struct {
    const char* path;
    const char* extension;
  } cases[] = {
      {"list.XML", "XML"},
      {"C:\\a.b\\list", ""},
      {"name.", ""},
      {"dir.log\\file", ""},
      {"a.log.txt", "txt"},
      {"bin\\app.exe", "exe"},
      {"readme", ""},
      {"文件.数据", "数据"},
      {".hidden", "hidden"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetExtension(c.path), c.extension) << c.path;
}

TEST(GetParentFolder, FolderPartEndingInASeparator) {
  // A path without a separator gives a lone separator, not an empty string.
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"C:\\pub\\setup.exe", "C:\\pub\\"},
      {"C:\\pub\\bin", "C:\\pub\\"},
      {"D:\\", "D:\\"},
      {"nothing", "\\"},
      {"", "\\"},
      {"C:\\发布\\文件.exe", "C:\\发布\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetParentFolder(c.path), c.folder) << c.path;
  EXPECT_EQ(GetParentFolder("/srv/pub/bin", '/'), "/srv/pub/");
}

// The folder part as the system takes it: each of the separators cuts, a bare name lies
// in ".", and the form with the separator keeps every byte before the name.
TEST(ParentFolder, CutsAtTheLastOfTheSeparatorsWithOrWithoutIt) {
  const struct {
    const char* path;
    const char* withSeparator;
    const char* withoutSeparator;
  } cases[] = {
      {"C:\\pub\\setup.exe", "C:\\pub\\", "C:\\pub"},
      {"C:\\pub/sub\\a.txt", "C:\\pub/sub\\", "C:\\pub/sub"},
      {"C:\\pub\\sub/a.txt", "C:\\pub\\sub/", "C:\\pub\\sub"},
      {"pub//a.txt", "pub//", "pub/"},
      {"pub/", "pub/", "pub"},
      {"a.txt", ".", "."},
      {"", ".", "."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParentFolder(c.path, "\\/", FolderEnd::Separator), c.withSeparator) << c.path;
    EXPECT_EQ(ParentFolder(c.path, "\\/", FolderEnd::Name), c.withoutSeparator) << c.path;
  }
  // '\' is an ordinary byte where only '/' separates.
  EXPECT_EQ(ParentFolder("/srv/pub\\a.txt", "/", FolderEnd::Name), "/srv");
  // The last argument replaces "." as the answer for a bare name, which this is, since only '/'
  // separates here.
  EXPECT_EQ(ParentFolder("pub\\a.txt", "/", FolderEnd::Separator, "\\"), "\\");
}

TEST(IsAscii, AByteWithTheTopBitAnywhereMakesTextNotAscii) {
  EXPECT_TRUE(IsAscii(""));
  // 0x7f is the highest ASCII byte, and 40 of them fill five eight-byte steps exactly.
  EXPECT_TRUE(IsAscii(std::string(40, '\x7f')));
  // Before, inside and after the eight-byte steps.
  for (size_t at : {0, 6, 7, 8, 15, 16, 38}) {
    // 39 bytes are four steps of eight and a tail of seven, so offset 38 is reached only if the
    // tail is checked too.
    std::string text(39, 'a');
    text[at] = '\x80';
    EXPECT_FALSE(IsAscii(text)) << at;
  }
}

}  // namespace
}  // namespace tarvelo
