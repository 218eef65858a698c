/*
 * Holds the JSON list writer to exact bytes and the reader to exact rows, first through the bare
 * functions, then through the commands that save and open files. The two byte constants near the
 * top serve both directions, so a change in layout shows up in the writing tests and the loading
 * tests alike. The parser tests separate three outcomes: an update list, some other JSON document,
 * and damaged input. The command tests run against a temporary folder and a fake UI, and check
 * what the user would see as well as the list state left behind.
 */
#include "listfile/json_list.h"

#include <gtest/gtest.h>

#include <random>

#include "common/file_system.h"
#include "listfile/list_formats.h"
#include "listfile/open_list_command.h"
#include "tests/fake_ui_port.h"
#include "tests/list_samples.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::FakeUiPort;
using testing::TempFolder;

// Escaped twice, once for C++ and once for JSON: four backslashes here are two in the file and one
// in the name, bin\app.exe. Sizes are quoted strings, and the last row is followed by a blank line
// before the closing bracket.
constexpr char kTwoRowJson[] =
    "{\r\n"
    "\t\"data\" : [{\r\n"
    "\t\t\t\"file_name\" : \"bin\\\\app.exe\",\r\n"
    "\t\t\t\"md5\"       : \"A1B2C3D4E5F60718293A4B5C6D7E8F90\",\r\n"
    "\t\t\t\"size\"      : \"1536\"\r\n"
    "\t\t},\r\n"
    "\t\t{\r\n"
    "\t\t\t\"file_name\" : \"docs\\\\Tom & Jerry's.txt\",\r\n"
    "\t\t\t\"md5\"       : \"D41D8CD98F00B204E9800998ECF8427E\",\r\n"
    "\t\t\t\"size\"      : \"0\"\r\n"
    "\t\t}\r\n"
    "\r\n"
    "\t]\r\n"
    "}";
// With no rows the blank line before the bracket is absent too, so this is not the row layout with
// its rows taken out.
constexpr char kEmptyJson[] = "{\r\n\t\"data\" : [\r\n\t]\r\n}";
// One message covers bad syntax, an empty file, bad UTF-8 and a file that does not exist.
constexpr char kBroken[] = "此JSON文件格式不支持或结构已损坏。";

// Inserts its arguments as they are, so callers pass text that is already JSON-escaped; otherwise
// the expected bytes would be wrong.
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
    // The same text goes in as name and digest, so a single row shows that both columns are
    // escaped; the size of -1 shows that the sign is kept.
    entries.AppendEntry({c.text, c.text, -1, ""});
    EXPECT_EQ(FormatJsonList(entries), OneRow(c.escaped, c.escaped, "-1")) << c.text;
  }
  EntryList bad;
  // The byte 0xFF cannot occur in UTF-8. The writer then returns no value at all, which the
  // failed-write test below relies on.
  bad.AppendEntry({"bad\xFF", "", 0, ""});
  EXPECT_FALSE(FormatJsonList(bad).has_value());
}

TEST(JsonListTest, GeneratedNamesRoundTrip) {
  std::mt19937 random(7);
  // The fixed seed gives the same engine sequence on each run, so a failing round can be repeated.
  // The second argument cycles through 0 to 6.
  for (int round = 0; round < 200; ++round) {
    EntryList entries = testing::GeneratedList(random, round % 7);
    std::optional<std::string> bytes = FormatJsonList(entries);
    ASSERT_TRUE(bytes);
    std::vector<FileEntry> rows;
    ASSERT_EQ(ParseJsonList(*bytes, rows), ListParse::UpdateList) << *bytes;
    // Has to stop the test on a mismatch, because the loop indexes both lists by the same i.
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
  // Text sizes are read leniently: " -3x" skips the blank, takes -3 and stops at the x. The number
  // 1e3 gives 1000, and a missing name or size gives an empty string or 0. Elements that are not
  // objects still produce blank rows, so the row count follows the array length.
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
    // The table mixes update lists with other documents, so it rules out just the damaged result;
    // the next test tells the two apart.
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
  // An update list is a top-level object whose "data" is an array holding nothing but objects.
  // Extra members, an empty array and an empty element are all accepted. One stray 2 in the array
  // changes the verdict, yet both rows are still delivered.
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
  // A bare null is valid JSON but counts as damaged, unlike the bare string above. C0 AF is an
  // overlong form of the slash. The nested brackets balance, so depth alone must cause the
  // rejection, without exhausting the stack.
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
    // The old row proves that a failed parse empties the vector instead of leaving earlier
    // contents in it.
    std::vector<FileEntry> rows{{"old", "", 1, ""}};
    EXPECT_EQ(ParseJsonList(bytes, rows), ListParse::Damaged) << label;
    EXPECT_TRUE(rows.empty()) << label;
  }
}

class JsonListCommandTest : public ::testing::Test {
 protected:
  TempFolder folder;
  FakeUiPort ui;
  AppState state;
};

TEST_F(JsonListCommandTest, WriteReportsSuccessAndClearsModified) {
  state.entries = testing::TwoRowList();
  state.ListModified = true;
  std::string path = folder.Path("list.json");
  WriteJsonList(state, ui, path);
  EXPECT_EQ(testing::ReadBytes(path), kTwoRowJson);
  EXPECT_FALSE(state.ListModified);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "保存成功！\r\n" + path);
  EXPECT_EQ(ui.messages[0].caption, "提示");
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(ui.statusHistory,
            (std::vector<std::string>{"正在处理:bin\\app.exe", "正在处理:docs\\Tom & Jerry's.txt"}));
  // One pump for each of the two rows, matching the two status texts.
  EXPECT_EQ(ui.pumpCount, 2);
}

TEST_F(JsonListCommandTest, FailedWriteKeepsTheOldFile) {
  std::string path = folder.Write("list.json", "old contents");
  // This name cannot be encoded, so the save must fail with the file on disk untouched and the
  // list still marked as modified.
  state.entries.AppendEntry({"bad\xFF", "", 0, ""});
  state.ListModified = true;
  WriteJsonList(state, ui, path);
  EXPECT_EQ(testing::ReadBytes(path), "old contents");
  EXPECT_TRUE(state.ListModified);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "保存失败！\r\n" + path);
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
}

TEST_F(JsonListCommandTest, RowsDeletedDuringTheWriteStillGiveValidJson) {
  state.entries = testing::TwoRowList();
  state.entries.AppendEntry({"third", "", 3, ""});
  ui.duringPump.push_back([] {});
  // Row 2, counted from zero, is "third". It goes while the write is under way, and the result
  // must equal the two-row file exactly, with no comma left dangling after the second row.
  ui.duringPump.push_back([this] { state.entries.DeleteRow(2); });
  std::string path = folder.Path("list.json");
  WriteJsonList(state, ui, path);
  std::vector<FileEntry> rows;
  ASSERT_EQ(ParseJsonList(testing::ReadBytes(path), rows), ListParse::UpdateList);
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_EQ(testing::ReadBytes(path), kTwoRowJson);
}

TEST_F(JsonListCommandTest, ReadAppendsRowsAndSetsTheListPath) {
  std::string path = folder.Write("list.json", kTwoRowJson);
  LoadListFile(state, ui, path);
  ASSERT_EQ(state.entries.RowCount(), 2);
  EXPECT_EQ(state.entries.CellText(0, kColumnFileName), "bin\\app.exe");
  EXPECT_EQ(state.entries.CellText(1, kColumnMD5), "D41D8CD98F00B204E9800998ECF8427E");
  // The size text is not in the file; it is derived from the number, 1536 / 1024 = 1.50.
  EXPECT_EQ(state.entries.CellText(0, kColumnSizeText), "1.50 KB");
  EXPECT_EQ(state.entries.NumericValue(0), 1536);
  EXPECT_EQ(state.CurrentListPath, path);
  EXPECT_EQ(ui.statusHistory,
            (std::vector<std::string>{"正在加载数据(1/2)", "正在加载数据(2/2)", "共有2条记录。"}));
  EXPECT_EQ(ui.autoFitCount, 1);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(JsonListCommandTest, ReadingTheEmptyListSetsThePath) {
  std::string path = folder.Write("empty.json", kEmptyJson);
  LoadListFile(state, ui, path);
  EXPECT_EQ(state.entries.RowCount(), 0);
  EXPECT_EQ(ui.statusText, "共有0条记录。");
  EXPECT_EQ(state.CurrentListPath, path);
}

// Only a pipeline refuses a document without "data"; the tool opens it as no rows.
TEST_F(JsonListCommandTest, OtherDocumentsStillOpenInTheTool) {
  std::string path = folder.Write("package.json", R"({"name":"app","version":"1.0.0"})");
  std::vector<FileEntry> rows;
  // The same file goes through both entry points: the strict read refuses it, while the load below
  // accepts it and even takes over its path.
  std::optional<ListReadError> refused = ReadListRows(path, rows, ListDocuments::UpdateListsOnly);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->failure, ListReadFailure::NotAList);

  LoadListFile(state, ui, path);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(state.entries.RowCount(), 0);
  EXPECT_EQ(ui.statusText, "共有0条记录。");
  EXPECT_EQ(state.CurrentListPath, path);
}

TEST_F(JsonListCommandTest, BrokenFilesAddNoRowsAndKeepThePath) {
  state.CurrentListPath = "before";
  for (const std::string& path :
       {folder.Write("open.json", "{\"data\":["), folder.Write("empty.json", ""),
        folder.Write("latin1.json", "{\"data\":[{\"file_name\":\"caf\xE9\"}]}"), folder.Path("missing.json")}) {
    // A fresh UI for each file keeps the message count at one. The state is carried over on
    // purpose or not at all reset, so rows added by an earlier file would show in the later
    // checks.
    ui = FakeUiPort();
    LoadListFile(state, ui, path);
    EXPECT_EQ(state.entries.RowCount(), 0) << path;
    EXPECT_EQ(state.CurrentListPath, "before") << path;
    ASSERT_EQ(ui.messages.size(), 1u) << path;
    EXPECT_EQ(ui.messages[0].text, kBroken);
    EXPECT_EQ(ui.messages[0].caption, "打开终止");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
  }
}

}  // namespace
}  // namespace tarvelo
