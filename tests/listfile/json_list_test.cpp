/*
 * Covers writing and reading of the JSON list. The writer is held to exact bytes and must return
 * no value for text that is not UTF-8; the reader fills the rows and returns a verdict,
 * UpdateList, OtherDocument or Damaged. Generated lists then go through both, so a change to the
 * escaping on one side fails unless the other still undoes it.
 */
#include "listfile/json_list.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/list_samples.h"

namespace tarvelo {
namespace {

using testing::kEmptyJson;
using testing::kTwoRowJson;

// The arguments must already be escaped, since they go into the text as given; that keeps the
// expectation independent of the writer's own escaping.
std::string OneRow(std::string_view fileName, std::string_view md5, std::string_view size) {
  return "{\r\n\t\"data\" : [{\r\n\t\t\t\"file_name\" : \"" + std::string(fileName) +
         "\",\r\n\t\t\t\"md5\"       : \"" + std::string(md5) + "\",\r\n\t\t\t\"size\"      : \"" +
         std::string(size) + "\"\r\n\t\t}\r\n\r\n\t]\r\n}";
}

TEST(JsonListTest, WritesTheDocumentedBytes) {
  EXPECT_EQ(FormatJsonList(testing::TwoRowList()), kTwoRowJson);
  EXPECT_EQ(FormatJsonList(EntryList()), kEmptyJson);
}

TEST(JsonListTest, EscapesEveryString) {
  struct Case {
    const char* text;
    const char* escaped;
  };
  const Case cases[] = {
      {"a/b\\c", "a\\/b\\\\c"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"t\tr\rn\nb\bf\f\x01\x1f", "t\\tr\\rn\\nb\\bf\\f\\u0001\\u001f"},
      {"中文\xF0\x9F\x98\x80", "中文\xF0\x9F\x98\x80"},  // UTF-8 as it is
  };
  for (const Case& c : cases) {
    EntryList entries;
    entries.AppendEntry({c.text, c.text, -1, ""});
    EXPECT_EQ(FormatJsonList(entries), OneRow(c.escaped, c.escaped, "-1")) << c.text;
  }
  EntryList bad;
  bad.AppendEntry({"bad\xFF", "", 0, ""});
  EXPECT_FALSE(FormatJsonList(bad).has_value());
}

TEST(JsonListTest, GeneratedNamesRoundTrip) {
  // The fixed seed repeats the same names on every run with one standard library.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    // round % 7 gives 0 to 6 rows, so every seventh round tests an empty list, which must still be
    // recognised as UpdateList.
    EntryList entries = testing::GeneratedList(random, round % 7);
    std::optional<std::string> bytes = FormatJsonList(entries);
    ASSERT_TRUE(bytes);
    std::vector<FileEntry> rows;
    ASSERT_EQ(ParseJsonList(*bytes, rows), ListParse::UpdateList) << *bytes;
    ASSERT_EQ(rows.size(), entries.Rows().size());
    EntryList reread;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].FileName, entries.Rows()[i].FileName);
      EXPECT_EQ(rows[i].MD5, entries.Rows()[i].MD5);
      EXPECT_EQ(rows[i].Size, entries.Rows()[i].Size);
      reread.AppendEntry(rows[i]);
    }
    EXPECT_EQ(FormatJsonList(reread), bytes);
  }
}

TEST(JsonListTest, ReaderTolerance) {
  struct Case {
    const char* label;
    std::string bytes;
    std::vector<std::pair<std::string, int64_t>> rows;  // name and size
  };
  // A size in text is read up to the first character that does not belong to a number, so " -3x"
  // gives -3; a missing size gives 0 and a missing name an empty one.
  const Case cases[] = {
      {"sizes as numbers and strings",
       R"({"data":[{"file_name":"a","size":12},{"file_name":"b","size":" -3x"},{"size":1e3}]})",
       {{"a", 12}, {"b", -3}, {"", 1000}}},
      {"size beyond 64 bits saturates", R"({"data":[{"size":123456789012345678901234}]})",
       {{"", INT64_MAX}}},
      {"other members ignored", R"({"x":1,"data":[{"y":2,"file_name":"\u4e2d"}],"z":3})", {{"中", 0}}},
      {"byte order mark", "\xEF\xBB\xBF{\"data\":[{\"file_name\":\"m\"}]}", {{"m", 0}}},
      {"no data member", R"({"other":[1]})", {}},
      {"data that is an object", R"({"data":{"file_name":"a"}})", {}},
      {"data that is empty", R"({"data":[]})", {}},
      {"top level array", R"([{"file_name":"a"}])", {}},
      {"elements that are not objects", R"({"data":[1,"x"]})", {{"", 0}, {"", 0}}},
  };
  for (const Case& c : cases) {
    std::vector<FileEntry> rows;
    // Both verdicts other than Damaged pass; which one is due is the next test's concern.
    ASSERT_NE(ParseJsonList(c.bytes, rows), ListParse::Damaged) << c.label;
    ASSERT_EQ(rows.size(), c.rows.size()) << c.label;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].FileName, c.rows[i].first) << c.label;
      EXPECT_EQ(rows[i].Size, c.rows[i].second) << c.label;
    }
  }
}

// A pipeline must tell a list from any other JSON document; the tool reads the rows of both.
TEST(JsonListTest, TellsAnUpdateListFromAnotherDocument) {
  // UpdateList takes a root object whose data is an array holding nothing but objects; an empty
  // array passes. With the element 2 in it the verdict is OtherDocument, yet both elements still
  // give rows.
  const struct {
    std::string bytes;
    ListParse parse;
    size_t rows;
  } cases[] = {
      {kTwoRowJson, ListParse::UpdateList, 2},
      {kEmptyJson, ListParse::UpdateList, 0},
      {R"({"data":[{}], "other":1})", ListParse::UpdateList, 1},
      {"{}", ListParse::OtherDocument, 0},
      {"[]", ListParse::OtherDocument, 0},
      {R"({"name":"app","version":"1.0.0"})", ListParse::OtherDocument, 0},
      {R"({"data":{"file_name":"a"}})", ListParse::OtherDocument, 0},
      {R"({"data":[{"file_name":"a"},2]})", ListParse::OtherDocument, 2},
      {"\"data\"", ListParse::OtherDocument, 0},
  };
  for (const auto& c : cases) {
    std::vector<FileEntry> rows;
    EXPECT_EQ(ParseJsonList(c.bytes, rows), c.parse) << c.bytes;
    EXPECT_EQ(rows.size(), c.rows) << c.bytes;
  }
}

TEST(JsonListTest, ReaderRejectsBrokenFiles) {
  const std::pair<const char*, std::string> cases[] = {
      {"empty file", ""},
      {"array never closed", "{\"data\":[{\"file_name\":\"a\"}"},
      {"null", "null"},
      {"invalid UTF-8 in a string", "{\"data\":[{\"file_name\":\"\xC0\xAF\"}]}"},
      {"invalid UTF-8 outside strings", "{\"data\":[]}\xFF"},
      {"trailing comma", "{\"data\":[1,]}"},
      {"deep nesting", "{\"data\":" + std::string(200000, '[') + std::string(200000, ']') + "}"},
  };
  for (const auto& [label, bytes] : cases) {
    // The old row shows that a refused parse clears the caller's vector and does not just leave it
    // alone.
    std::vector<FileEntry> rows{{"old", "", 1, ""}};
    EXPECT_EQ(ParseJsonList(bytes, rows), ListParse::Damaged) << label;
    EXPECT_TRUE(rows.empty()) << label;
  }
}

}  // namespace
}  // namespace tarvelo
