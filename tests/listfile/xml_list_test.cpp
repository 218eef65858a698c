/*
 * Pins down the XML form of a list in both directions: the exact bytes FormatXmlList writes, and
 * what ParseXmlList accepts, rejects and makes of a document. Text is UTF-8 in the rows and GBK in
 * the file, so many cases cross that conversion. The writer gives an empty optional when it fails;
 * the reader reports damage through ListParse and leaves the caller's vector empty. A round trip
 * over generated lists ties the two together.
 */
#include "listfile/xml_list.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/list_samples.h"

namespace tarvelo {
namespace {

using testing::kEmptyXml;
using testing::kTwoRowXml;

// Builds the whole document the writer gives for a single row, including the CR LF breaks, the tab
// and the missing break at the end, so that a case needs to state only the attributes.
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
  // Tabs and line breaks must be written as references, because the reader turns raw white space
  // in a value into blanks and the name would not survive a round trip. A character GBK lacks
  // becomes one reference to its code point, not one for each UTF-8 byte.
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
  // The byte 0xFF occurs in no UTF-8 sequence. One such row makes the whole result empty instead
  // of leaving out the row.
  entries.AppendEntry({"bad\xFF", "", 0, ""});
  EXPECT_FALSE(FormatXmlList(entries).has_value());
}

TEST(XmlListTest, GeneratedNamesRoundTrip) {
  // The fixed seed gives the same sequence of random numbers on each run, so a failing round can
  // be repeated.
  std::mt19937 random(20240607);
  for (int round = 0; round < 200; ++round) {
    EntryList entries = testing::GeneratedList(random, round % 7);
    std::optional<std::string> bytes = FormatXmlList(entries);
    ASSERT_TRUE(bytes);
    std::vector<FileEntry> rows;
    ASSERT_EQ(ParseXmlList(*bytes, rows), ListParse::UpdateList) << *bytes;
    ASSERT_EQ(rows.size(), entries.Rows().size());
    EntryList reread;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].FileName, entries.Rows()[i].FileName);
      EXPECT_EQ(rows[i].MD5, entries.Rows()[i].MD5);
      EXPECT_EQ(rows[i].Size, entries.Rows()[i].Size);
      reread.AppendEntry(rows[i]);
    }
    // Writing the reread rows again must give the same bytes, which also catches differences that
    // the comparison field by field would not show.
    EXPECT_EQ(FormatXmlList(reread), bytes);
  }
}

TEST(XmlListTest, ReadsTheExampleWithSizeTexts) {
  std::vector<FileEntry> rows;
  ASSERT_EQ(ParseXmlList(kTwoRowXml, rows), ListParse::UpdateList);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].FileName, "bin\\app.exe");
  // The file carries only the size in bytes; the reader derives this text from it.
  EXPECT_EQ(rows[0].SizeText, "1.50 KB");
  EXPECT_EQ(rows[1].FileName, "docs\\Tom & Jerry's.txt");
  EXPECT_EQ(rows[1].MD5, "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(rows[1].SizeText, "0 B");
}

// Each document holds exactly one row. The reader takes the direct children of the root as rows
// whatever their element names; a missing FileName or MD5 reads as an empty string and a missing
// Size as 0.
TEST(XmlListTest, ReaderTolerance) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string fileName, md5;
    int64_t size;
  };
  // The cases also fix some finer points: a CR LF pair inside a value gives one space, not two; a
  // tag inside CDATA or a comment neither opens nor closes anything; and a Size may have a leading
  // blank before its sign.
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
    // The roots here have various names, so either kind of readable document will do.
    ASSERT_NE(ParseXmlList(c.bytes, rows), ListParse::Damaged) << c.label;
    ASSERT_EQ(rows.size(), 1u) << c.label;
    EXPECT_EQ(rows[0].FileName, c.fileName) << c.label;
    EXPECT_EQ(rows[0].MD5, c.md5) << c.label;
    EXPECT_EQ(rows[0].Size, c.size) << c.label;
  }
}

TEST(XmlListTest, ReaderRejectsBrokenDocuments) {
  // The two numeric references sit at the limits: D800 is the first surrogate, and 110000 is one
  // past the last code point, 10FFFF. In the last case the markup is complete, and only the lone
  // lead byte after it makes the document damaged.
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
    // The vector starts with a stale row, so the check for emptiness proves that the reader clears
    // it. Rows read before the damage must go too: "unclosed element" has a complete P before its
    // error.
    std::vector<FileEntry> rows{{"old", "", 1, ""}};
    EXPECT_EQ(ParseXmlList(bytes, rows), ListParse::Damaged) << label;
    EXPECT_TRUE(rows.empty()) << label;
  }
}

// A pipeline must tell a list from any other XML document; the tool reads the rows of both.
TEST(XmlListTest, TellsAnUpdateListFromAnotherDocument) {
  // The root's name alone decides, and its letter case counts. An UpdateList below another root is
  // just a row, as the last case shows.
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
  // A reader that called itself for each level would need 100000 nested calls here and could
  // exhaust the stack.
  constexpr int kDepth = 100000;
  std::string open, close;
  for (int i = 0; i < kDepth; ++i) {
    open += "<e>";
    close += "</e>";
  }
  std::vector<FileEntry> rows;
  EXPECT_EQ(ParseXmlList(open + close, rows), ListParse::OtherDocument);
  EXPECT_EQ(rows.size(), 1u);  // only the root's child is a row
  // Without the end tags the same depth is damage. rows still holds the row of the parse before,
  // so the next check also shows that it was cleared.
  EXPECT_EQ(ParseXmlList(open, rows), ListParse::Damaged);
  EXPECT_TRUE(rows.empty());
}

}  // namespace
}  // namespace tarvelo
