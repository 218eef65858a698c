/*
 * Checks how one row fills an export template and how the filled lines are joined into a text.
 * BuildExportLine is given plain values and shows the replacement rules, while BuildExportText
 * takes a whole EntryList and adds the line breaks. Expected texts are spelled out byte for byte,
 * and no state passes from one test to another.
 */
#include "listfile/text_export_lines.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

EntryList TwoRows() {
  EntryList entries;
  entries.AppendEntry({"app.exe", "0123456789ABCDEF0123456789ABCDEF", 1536, "1.50 KB"});
  entries.AppendEntry({"data\\cfg.ini", "FEDCBA9876543210FEDCBA9876543210", 20, "20 B"});
  return entries;
}

TEST(TextExportLinesTest, DefaultTemplateGivesTheDocumentedBytes) {
  std::string text = BuildExportText(kDefaultExportTemplate, TwoRows());
  EXPECT_EQ(text,
            "0123456789ABCDEF0123456789ABCDEF|1536|app.exe\r\n"
            "FEDCBA9876543210FEDCBA9876543210|20|data\\cfg.ini");
  EXPECT_EQ(text.size(), 95u);
}

TEST(TextExportLinesTest, LowerCaseTemplateWithBlanks) {
  EXPECT_EQ(BuildExportText("[file_name] = [size]", TwoRows()),
            "app.exe = 1536\r\ndata\\cfg.ini = 20");
}

TEST(TextExportLinesTest, Lines) {
  struct Case {
    const char* templateText;
    const char* fileName;
    int64_t size;
    const char* expected;
  };
  // The third case would turn into a digest if the result were scanned again: the empty name
  // closes "[MD" and "5]" up to "[MD5]". 3221225472 does not fit a signed 32-bit integer.
  const Case cases[] = {
      // What a value brings is never replaced again.
      {"[FILE_NAME]", "a[SIZE].txt", 3, "a[SIZE].txt"},
      {"[FILE_NAME]|[SIZE]", "a[MD5]b[Size].txt", 7, "a[MD5]b[Size].txt|7"},
      {"[MD[FILE_NAME]5]", "", 1, "[MD5]"},
      {"[[SIZE]]", "x", 1, "[1]"},
      {"[MD5]", "x", 1, "DIGEST"},
      {"[SIZE]", "x", -1, "-1"},
      {"[SIZE]/[SIZE]", "x", 3221225472, "3221225472/3221225472"},
      {"[Md5]:[fILE_nAME]", "y", 0, "DIGEST:y"},
      {"no placeholder", "x", 5, "no placeholder"},
      {"[SIZE", "x", 5, "[SIZE"},
      {"名[FILE_NAME]", "中文.txt", 5, "名中文.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildExportLine(c.templateText, c.fileName, "DIGEST", c.size), c.expected)
        << c.templateText << " / " << c.fileName;
  }
}

TEST(TextExportLinesTest, FileNameInsertingTheFileNamePlaceholderIsNotRescanned) {
  EXPECT_EQ(BuildExportLine("[FILE_NAME]", "[FILE_NAME]", "D", 1), "[FILE_NAME]");
}

TEST(TextExportLinesTest, EmptyListAndSingleRow) {
  EXPECT_EQ(BuildExportText(kDefaultExportTemplate, EntryList()), "");
  // A single row comes out with no line break at all.
  EntryList one;
  one.AppendEntry({"a", "B", 1, "1 B"});
  EXPECT_EQ(BuildExportText("[FILE_NAME]", one), "a");
}

}  // namespace
}  // namespace tarvelo
