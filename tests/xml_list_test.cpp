#include "listfile/xml_list.h"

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

constexpr char kTwoRowXml[] =
    "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n"
    "<UpdateList>\r\n"
    "\t<Param FileName=\"bin\\app.exe\" MD5=\"A1B2C3D4E5F60718293A4B5C6D7E8F90\" Size=\"1536\"/>\r\n"
    "\t<Param FileName=\"docs\\Tom &amp; Jerry&apos;s.txt\" MD5=\"D41D8CD98F00B204E9800998ECF8427E\" "
    "Size=\"0\"/>\r\n"
    "</UpdateList>";
constexpr char kEmptyXml[] = "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<UpdateList/>";
constexpr char kBroken[] = "此XML文件格式不支持或结构已损坏。";

// The whole document expected for one row, whose attributes the caller gives already escaped.
// There is no line break after the end tag.
std::string Param(std::string_view attributes) {
  return "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<UpdateList>\r\n\t<Param " +
         std::string(attributes) + "/>\r\n</UpdateList>";
}

TEST(XmlListTest, WritesTheDocumentedBytes) {
  EXPECT_EQ(FormatXmlList(testing::TwoRowList()), kTwoRowXml);
  EXPECT_EQ(FormatXmlList(EntryList()), kEmptyXml);
}

TEST(XmlListTest, EscapesAttributeValues) {
  struct Case {
    const char* name;
    const char* expectedAttribute;
  };
  // A tab or line break is written as a reference because a raw one would be read back as a space,
  // as ReaderTolerance shows. U+1F600 becomes one reference, not two surrogates.
  const Case cases[] = {
      {"<a>\"b\"", "&lt;a&gt;&quot;b&quot;"},
      {"中文\\x", "\xD6\xD0\xCE\xC4\\x"},  // GBK bytes, backslash unchanged
      {"a\tb\r\nc\x01\x7f", "a&#x9;b&#xD;&#xA;c&#x1;&#x7F;"},
      {"\xF0\x9F\x98\x80.txt", "&#x1F600;.txt"},  // GBK cannot hold U+1F600
      {"文\xF0\x9F\x98\x80件", "\xCE\xC4&#x1F600;\xBC\xFE"},
  };
  for (const Case& c : cases) {
    EntryList entries;
    entries.AppendEntry({c.name, "", -1, ""});
    EXPECT_EQ(FormatXmlList(entries),
              Param("FileName=\"" + std::string(c.expectedAttribute) + "\" MD5=\"\" Size=\"-1\""))
        << c.name;
  }
}

TEST(XmlListTest, TextThatIsNotUtf8CannotBeWritten) {
  EntryList entries;
  entries.AppendEntry({"bad\xFF", "", 0, ""});
  EXPECT_FALSE(FormatXmlList(entries).has_value());
}

TEST(XmlListTest, GeneratedNamesRoundTrip) {
  // The fixed seed gives the same lists on each run, so a failure can be repeated.
  std::mt19937 random(20240607);
  for (int round = 0; round < 200; ++round) {
    EntryList entries = testing::GeneratedList(random, round % 7);
    std::optional<std::string> bytes = FormatXmlList(entries);
    ASSERT_TRUE(bytes);
    std::vector<FileEntry> rows;
    ASSERT_EQ(ParseXmlList(*bytes, rows), ListParse::UpdateList) << *bytes;
    ASSERT_EQ(rows.size(), entries.Rows().size());
    // Built from the parsed rows to be written once more: equal bytes show that nothing written
    // was lost. SizeText is not compared, as the written attributes do not hold it.
    EntryList reread;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].FileName, entries.Rows()[i].FileName);
      EXPECT_EQ(rows[i].MD5, entries.Rows()[i].MD5);
      EXPECT_EQ(rows[i].Size, entries.Rows()[i].Size);
      reread.AppendEntry(rows[i]);
    }
    EXPECT_EQ(FormatXmlList(reread), bytes);
  }
}

TEST(XmlListTest, ReadsTheExampleWithSizeTexts) {
  std::vector<FileEntry> rows;
  ASSERT_EQ(ParseXmlList(kTwoRowXml, rows), ListParse::UpdateList);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].FileName, "bin\\app.exe");
  // The file carries only the size in bytes, so the reader makes this text itself.
  EXPECT_EQ(rows[0].SizeText, "1.50 KB");
  EXPECT_EQ(rows[1].FileName, "docs\\Tom & Jerry's.txt");
  EXPECT_EQ(rows[1].MD5, "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(rows[1].SizeText, "0 B");
}

TEST(XmlListTest, ReaderTolerance) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string fileName, md5;
    int64_t size;
  };
  // Each document yields exactly one row; an attribute that is absent reads as an empty text or as
  // size 0. A carriage return with its line feed counts as one break, so the raw white space case
  // comes back with single spaces. Only children of the root are rows, which is why Q inside P is
  // passed over. 99999999999999999999 is above the largest int64_t and stops there.
  const Case cases[] = {
      {"comments everywhere",
       "<!-- a --><?xml version='1.0'?><!--b--><L><!-- <P FileName='x'/> -->"
       "<P FileName='a' Size='5'/><!-- c --></L><!-- d -->",
       "a", "", 5},
      {"other names, missing attributes", "<Root><Item MD5=\"M\"/></Root>", "", "M", 0},
      {"byte order mark", "\xEF\xBB\xBF<UpdateList><Param FileName=\"b\" Size=\"7\"/></UpdateList>", "b",
       "", 7},
      {"apostrophes holding quotes", "<L><P FileName='say \"hi\"' MD5 = 'x' /></L>", "say \"hi\"", "x", 0},
      {"white space and line breaks between attributes",
       "<L>\r\n  <P\n\tFileName=\"w\"\r\n\tSize=\" -12\"\n/>\n</L>\n", "w", "", -12},
      {"references", "<L><P FileName=\"&#65;&#x4e2D;&lt;&gt;&quot;&apos;&amp;\"/></L>", "A中<>\"'&", "", 0},
      {"raw white space in a value becomes a space", "<L><P FileName=\"a\tb\r\nc\"/></L>", "a b c", "", 0},
      {"doctype with an internal subset",
       "<!DOCTYPE L [<!ENTITY e \"<P FileName='no'/>\"> <!-- ] > -->]><L><P FileName=\"d\"/></L>", "d",
       "", 0},
      {"deeper elements, text and CDATA ignored",
       "<L>text<P FileName=\"p\">inner<Q FileName=\"q\"/><![CDATA[</P>]]></P>tail</L>", "p", "", 0},
      {"attribute names are case-sensitive", "<L><P filename=\"x\" FileName=\"y\" size=\"3\"/></L>", "y", "",
       0},
      {"GBK text", "<L><P FileName=\"\xD6\xD0\xCE\xC4\"/></L>", "中文", "", 0},
      {"size beyond 64 bits saturates", "<L><P Size=\"99999999999999999999\"/></L>", "", "",
       INT64_MAX},
  };
  for (const Case& c : cases) {
    std::vector<FileEntry> rows;
    // The roots have various names, so both verdicts other than Damaged are accepted here.
    ASSERT_NE(ParseXmlList(c.bytes, rows), ListParse::Damaged) << c.label;
    ASSERT_EQ(rows.size(), 1u) << c.label;
    EXPECT_EQ(rows[0].FileName, c.fileName) << c.label;
    EXPECT_EQ(rows[0].MD5, c.md5) << c.label;
    EXPECT_EQ(rows[0].Size, c.size) << c.label;
  }
}

TEST(XmlListTest, ReaderRejectsBrokenDocuments) {
  const std::pair<const char*, std::string> cases[] = {
      {"empty file", ""},
      {"declaration only", "<?xml version=\"1.0\"?>\r\n"},
      {"mismatched end tag", "<L><P FileName=\"a\"></Q></L>"},
      {"unclosed element", "<L><P FileName=\"a\"/>"},
      {"end tag without start", "<L/></L>"},
      {"second root", "<L/><M/>"},
      {"text outside the root", "junk<L/>"},
      {"unterminated comment", "<L/><!-- "},
      {"unterminated attribute", "<L><P FileName=\"a/></L>"},
      {"attribute without value", "<L><P FileName/></L>"},
      {"attributes not separated", "<L><P A=\"1\"B=\"2\"/></L>"},
      {"less-than in a value", "<L><P FileName=\"a<b\"/></L>"},
      {"undeclared entity", "<L><P FileName=\"&nbsp;\"/></L>"},
      {"declared entities are not expanded", "<!DOCTYPE L [<!ENTITY e \"x\">]><L><P FileName=\"&e;\"/></L>"},
      {"reference to a surrogate", "<L><P FileName=\"&#xD800;\"/></L>"},
      {"reference beyond Unicode", "<L><P FileName=\"&#x110000;\"/></L>"},
      {"bytes that are not GBK", "<L><P FileName=\"\xFF\xFF\"/></L>"},
      {"truncated GBK character", "<L><P FileName=\"a\"/></L>\xD6"},
  };
  for (const auto& [label, bytes] : cases) {
    // Starts with a row in it to show that a failed parse clears the vector rather than leaving
    // old rows behind.
    std::vector<FileEntry> rows{{"old", "", 1, ""}};
    EXPECT_EQ(ParseXmlList(bytes, rows), ListParse::Damaged) << label;
    EXPECT_TRUE(rows.empty()) << label;
  }
}

// A pipeline must tell a list from any other XML document; the tool reads the rows of both.
TEST(XmlListTest, TellsAnUpdateListFromAnotherDocument) {
  // The verdict follows the root's name alone, compared with case; rows are read either way. In
  // the last case UpdateList is a child of Root and so counts as a row.
  const struct {
    std::string bytes;
    ListParse parse;
    size_t rows;
  } cases[] = {
      {kTwoRowXml, ListParse::UpdateList, 2},
      {kEmptyXml, ListParse::UpdateList, 0},
      {"<!-- a list --><UpdateList><Row FileName='a'/></UpdateList>", ListParse::UpdateList, 1},
      {"<foo/>", ListParse::OtherDocument, 0},
      {"<updatelist/>", ListParse::OtherDocument, 0},
      {"<Root><UpdateList FileName='a'/></Root>", ListParse::OtherDocument, 1},
  };
  for (const auto& c : cases) {
    std::vector<FileEntry> rows;
    EXPECT_EQ(ParseXmlList(c.bytes, rows), c.parse) << c.bytes;
    EXPECT_EQ(rows.size(), c.rows) << c.bytes;
  }
}

TEST(XmlListTest, DeepNestingCostsNoStack) {
  // A parser that called itself for each level would risk running out of stack at this depth.
  constexpr int kDepth = 100000;
  std::string open, close;
  for (int i = 0; i < kDepth; ++i) {
    open += "<e>";
    close += "</e>";
  }
  std::vector<FileEntry> rows;
  EXPECT_EQ(ParseXmlList(open + close, rows), ListParse::OtherDocument);
  EXPECT_EQ(rows.size(), 1u);  // only the root's child is a row
  // Without the end tags all 100000 elements stay open, and the row found by the parse above must
  // be gone.
  EXPECT_EQ(ParseXmlList(open, rows), ListParse::Damaged);
  EXPECT_TRUE(rows.empty());
}

class XmlListCommandTest : public ::testing::Test {
 protected:
  TempFolder folder;
  FakeUiPort ui;
  AppState state;
};

TEST_F(XmlListCommandTest, WriteReportsSuccessAndClearsModified) {
  state.entries = testing::TwoRowList();
  state.ListModified = true;
  std::string path = folder.Path("list.xml");
  WriteXmlList(state, ui, path);
  EXPECT_EQ(testing::ReadBytes(path), kTwoRowXml);
  EXPECT_FALSE(state.ListModified);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "保存成功！\r\n" + path);
  EXPECT_EQ(ui.messages[0].caption, "提示");
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(ui.statusHistory,
            (std::vector<std::string>{"正在处理:bin\\app.exe", "正在处理:docs\\Tom & Jerry's.txt"}));
  EXPECT_EQ(ui.pumpCount, 2);
  EXPECT_TRUE(state.CurrentListPath.empty());
}

TEST_F(XmlListCommandTest, FailedWriteKeepsTheOldFile) {
  std::string path = folder.Write("list.xml", "old contents");
  state.entries.AppendEntry({"bad\xFF", "", 0, ""});
  state.ListModified = true;
  WriteXmlList(state, ui, path);
  EXPECT_EQ(testing::ReadBytes(path), "old contents");
  EXPECT_TRUE(state.ListModified);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "保存失败！\r\n" + path);
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);

  std::string missingFolder = folder.Path("missing/list.xml");
  WriteXmlList(state, ui, missingFolder);
  EXPECT_EQ(ui.messages.back().text, "保存失败！\r\n" + missingFolder);
}

TEST_F(XmlListCommandTest, RowsDeletedDuringTheWriteAreSkipped) {
  state.entries = testing::TwoRowList();
  ui.duringPump.push_back([this] { state.entries.DeleteAllRows(); });
  std::string path = folder.Path("list.xml");
  WriteXmlList(state, ui, path);
  std::vector<FileEntry> rows;
  ASSERT_EQ(ParseXmlList(testing::ReadBytes(path), rows), ListParse::UpdateList);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].FileName, "bin\\app.exe");
}

TEST_F(XmlListCommandTest, ClosingDuringTheWriteWritesNothing) {
  state.entries = testing::TwoRowList();
  ui.closing = true;
  std::string path = folder.Path("list.xml");
  WriteXmlList(state, ui, path);
  EXPECT_FALSE(PathExists(path));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(ui.pumpCount, 1);
}

TEST_F(XmlListCommandTest, ReadAppendsRowsAndSetsTheListPath) {
  std::string path = folder.Write("list.xml", kTwoRowXml);
  LoadListFile(state, ui, path);
  ASSERT_EQ(state.entries.RowCount(), 2);
  EXPECT_EQ(state.entries.CellText(1, kColumnFileName), "docs\\Tom & Jerry's.txt");
  EXPECT_EQ(state.entries.CellText(0, kColumnSizeText), "1.50 KB");
  EXPECT_EQ(state.entries.NumericValue(0), 1536);
  EXPECT_EQ(state.CurrentListPath, path);
  EXPECT_EQ(ui.statusHistory,
            (std::vector<std::string>{"正在加载数据(1/2)", "正在加载数据(2/2)", "共有2条记录。"}));
  EXPECT_EQ(ui.pumpCount, 2);
  EXPECT_EQ(ui.autoFitCount, 1);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(XmlListCommandTest, ReadingTheEmptyListSetsThePath) {
  std::string path = folder.Write("empty.xml", kEmptyXml);
  LoadListFile(state, ui, path);
  EXPECT_EQ(state.entries.RowCount(), 0);
  EXPECT_EQ(ui.statusText, "共有0条记录。");
  EXPECT_EQ(state.CurrentListPath, path);
}

// Only a pipeline refuses a document with another root; the tool opens it as it always has.
TEST_F(XmlListCommandTest, OtherDocumentsStillOpenInTheTool) {
  std::string path = folder.Write("other.xml", "<Root><Item FileName=\"a.txt\" Size=\"3\"/></Root>");
  std::vector<FileEntry> rows;
  std::optional<ListReadError> refused = ReadListRows(path, rows, ListDocuments::UpdateListsOnly);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->failure, ListReadFailure::NotAList);
  EXPECT_TRUE(rows.empty());

  LoadListFile(state, ui, path);
  EXPECT_TRUE(ui.messages.empty());
  ASSERT_EQ(state.entries.RowCount(), 1);
  EXPECT_EQ(state.entries.CellText(0, kColumnFileName), "a.txt");
  EXPECT_EQ(state.CurrentListPath, path);
}

TEST_F(XmlListCommandTest, BrokenFilesAddNoRowsAndKeepThePath) {
  state.CurrentListPath = "before";
  for (const std::string& path : {folder.Write("mismatch.xml", "<L><P></Q></L>"),
                                  folder.Write("empty.xml", ""), folder.Path("missing.xml")}) {
    ui = FakeUiPort();
    LoadListFile(state, ui, path);
    EXPECT_EQ(state.entries.RowCount(), 0) << path;
    EXPECT_EQ(state.CurrentListPath, "before") << path;
    ASSERT_EQ(ui.messages.size(), 1u) << path;
    EXPECT_EQ(ui.messages[0].text, kBroken);
    EXPECT_EQ(ui.messages[0].caption, "打开终止");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(ui.messages[0].owner, WindowId::Main);
  }
}

}  // namespace
}  // namespace tarvelo
