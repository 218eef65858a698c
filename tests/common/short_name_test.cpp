#include <gtest/gtest.h>

#include "common/short_name.h"

namespace tarvelo {
namespace {

TEST(ShortName, TheShapesWindowsAndWineGive) {
  const char* shaped[] = {
      "LONGFI~1.TXT",   // Windows: six characters and a numeric tail
      "longfi~1.txt",   // opened in any case
      "PROGRA~1",       // no extension
      "PROGR~10",       // a tail of two digits, the base still eight
      "LO1A2B~1.TXT",   // Windows past four names alike: two characters, a hash, a tail
      "_TAR~KDA",       // Wine's .tarvelo: four characters, '~', three of a hash
      "AB~~~X2Q.TXT",   // Wine pads a short start with '~'
      "A~1",            // the shortest
      "A~1.B",          // an extension of one
      "a-b~1.{}!",      // punctuation an 8.3 name holds
      "\xE6\x96\xB0\xE5\xBB\xBA\xE6\x96\x87~1.TXT",  // 新建文~1.TXT: eleven bytes, five characters
  };
  for (const char* name : shaped) EXPECT_TRUE(HasShortNameShape(name)) << name;
}

TEST(ShortName, NamesThatAreNotTheShape) {
  const char* plain[] = {
      "longfilename.txt",
      "LONGFI1.TXT",      // no '~'
      "LONGFI~.TXT",      // nothing after it
      "LONGF~~.TXT",
      "LONGFI~_.TXT",     // no letter or digit after it
      "~WRL0001.tmp",     // a leading '~' only
      "~$report.docx",
      "LONGFIL~1.TXT",    // a base of nine
      "LONGFI~1.TEXT",    // an extension of four
      "LONG FI~1.TXT",    // a space no 8.3 name holds
      "LONG+F~1.TXT",     // nor '+'
      "A~1.B.C",          // two dots
      ".tarvelo",         // an empty base
      "~1",
      "",
  };
  for (const char* name : plain) EXPECT_FALSE(HasShortNameShape(name)) << name;
}

TEST(ShortName, AnyComponentOfAListName) {
  EXPECT_TRUE(NamesAShortName("_TAR~KDA\\planted.txt"));
  EXPECT_TRUE(NamesAShortName("bin/LONGFI~1.TXT"));
  EXPECT_TRUE(NamesAShortName("a\\PROGRA~1\\b.txt"));
  EXPECT_FALSE(NamesAShortName("bin\\longfilename.txt"));
  EXPECT_FALSE(NamesAShortName("sub~\\c\\~WRL0001.tmp"));
  EXPECT_FALSE(NamesAShortName(""));
}

}  // namespace
}  // namespace tarvelo
