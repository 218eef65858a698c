/*
 * Pins the exact bytes the CSV writer returns for lists built in memory: quoting, doubled quotes,
 * CRLF between rows, and names in GBK.
 */
#include "listfile/csv_list.h"

#include <gtest/gtest.h>

#include "tests/list_samples.h"

namespace tarvelo {
namespace {

TEST(CsvListTest, WritesTheDocumentedBytes) {
  EXPECT_EQ(FormatCsvList(testing::TwoRowList()),
            "\"bin\\app.exe\",\"A1B2C3D4E5F60718293A4B5C6D7E8F90\",\"1536\"\r\n"
            "\"docs\\Tom & Jerry's.txt\",\"D41D8CD98F00B204E9800998ECF8427E\",\"0\"");
  EXPECT_EQ(FormatCsvList(EntryList()), "");
}

TEST(CsvListTest, Fields) {
  struct Case {
    const char* name;
    int64_t size;
    const char* line;
  };
  // The UTF-8 name 中文 must come out as the GBK bytes D6 D0 CE C4, and 3221225472 exceeds a signed
  // 32-bit size.
  const Case cases[] = {
      {"a,b", 1, "\"a,b\",\"\",\"1\""},
      {"say \"hi\"", -1, "\"say \"\"hi\"\"\",\"\",\"-1\""},
      {"中文", 3221225472, "\"\xD6\xD0\xCE\xC4\",\"\",\"3221225472\""},
  };
  for (const Case& c : cases) {
    EntryList entries;
    entries.AppendEntry({c.name, "", c.size, ""});
    EXPECT_EQ(FormatCsvList(entries), c.line) << c.name;
  }
}

}  // namespace
}  // namespace tarvelo
