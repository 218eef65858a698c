/*
 * Checks the CSV form of a list, first as the bytes FormatCsvList returns and then as the file
 * WriteCsvList saves and the message it shows. Text goes out in GBK, so a name outside that
 * character set makes formatting return no value and the save fail.
 */
#include "listfile/csv_list.h"

#include <gtest/gtest.h>

#include "tests/fake_ui_port.h"
#include "tests/list_samples.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

TEST(CsvListTest, WritesTheDocumentedBytes) {
  // CR LF stands between rows, with none after the last.
  EXPECT_EQ(FormatCsvList(testing::TwoRowList()),
            "\"bin\\app.exe\",\"A1B2C3D4E5F60718293A4B5C6D7E8F90\",\"1536\"\r\n"
            "\"docs\\Tom & Jerry's.txt\",\"D41D8CD98F00B204E9800998ECF8427E\",\"0\"");
  // An empty list is a present but empty string, distinct from the missing value that reports a
  // failure.
  EXPECT_EQ(FormatCsvList(EntryList()), "");
}

TEST(CsvListTest, Fields) {
  struct Case {
    const char* name;
    int64_t size;
    const char* line;
  };
  // A quote inside a field is doubled. 3221225472 is 3 * 2^30, more than a signed 32-bit size can
  // hold.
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

TEST(CsvListTest, CharactersGbkCannotHoldFailTheSave) {
  testing::TempFolder folder;
  testing::FakeUiPort ui;
  AppState state;
  state.entries.AppendEntry({"\xF0\x9F\x98\x80.txt", "", 0, ""});
  state.ListModified = true;
  EXPECT_FALSE(FormatCsvList(state.entries).has_value());
  // The old content must survive, so the conversion has to succeed before the target is touched.
  std::string path = folder.Write("list.csv", "old");
  WriteCsvList(state, ui, path);
  EXPECT_EQ(testing::ReadBytes(path), "old");
  EXPECT_TRUE(state.ListModified);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "保存失败！\r\n" + path);
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
}

TEST(CsvListTest, SaveWritesWithoutStatusOrPumps) {
  testing::TempFolder folder;
  testing::FakeUiPort ui;
  AppState state;
  state.ListModified = true;
  // An old file in the way tells "written empty" from "not written".
  std::string path = folder.Write("empty.csv", "old rows");
  WriteCsvList(state, ui, path);
  EXPECT_EQ(testing::ReadBytes(path), "");
  EXPECT_FALSE(state.ListModified);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "保存成功！\r\n" + path);
  EXPECT_EQ(ui.messages[0].caption, "提示");
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(ui.pumpCount, 0);
  EXPECT_TRUE(ui.statusHistory.empty());
}

}  // namespace
}  // namespace tarvelo
