// Broken and hostile list files through the real open path: each one gives its format's
// own message and no rows, or, where the file is valid however odd, loads what it says;
// never a crash, a hang or a half-filled list.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "model/app_state.h"
#include "common/text.h"
#include "listfile/json_list.h"
#include "app/open_list_command.h"
#include "listfile/xml_list.h"
#include "tests/fake_ui_port.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::FakeUiPort;
using testing::TempFolder;

constexpr char kXmlMessage[] = "此XML文件格式不支持或结构已损坏。";
constexpr char kJsonMessage[] = "此JSON文件格式不支持或结构已损坏。";

constexpr char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<UpdateList>";
constexpr char kXmlTail[] = "\r\n</UpdateList>";

// The Chinese name takes several bytes per character, the second name needs escaping in XML, and
// its size has a minus sign, so cuts of the written file also fall inside a character, an entity
// and a number.
EntryList SmallList() {
  EntryList entries;
  entries.AppendEntry({"bin\\中文.dll", "EC0405C5AEF93E771CD80E0DB180B88B", 3, "3 B"});
  entries.AppendEntry({"a&b'c.txt", "", -1, "0 B"});
  return entries;
}

// Load replaces the state and the port, and the Expect helpers read what that one load left
// behind, so a test can run many files in turn but must check each before loading the next.
class HostileInputsTest : public ::testing::Test {
 protected:
  // Opens the file through LoadListFile as the open command does.
  void Load(const std::string& name, std::string_view bytes) {
    state = AppState();
    ui = FakeUiPort();
    const std::string path = temp.Write(name, bytes);
    LoadListFile(state, ui, path);
  }

  // The format's refusal and nothing else: no rows, no list file, no status change.
  void ExpectRefused(const char* message, const std::string& label) {
    EXPECT_EQ(state.entries.RowCount(), 0) << label;
    EXPECT_TRUE(state.CurrentListPath.empty()) << label;
    // This must be an ASSERT because messages[0] is read next; it leaves only this helper, so a
    // loop in the calling test goes on to its next sample.
    ASSERT_EQ(ui.messages.size(), 1u) << label;
    EXPECT_EQ(ui.messages[0].text, message) << label;
    EXPECT_EQ(ui.messages[0].caption, "打开终止") << label;
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error) << label;
  }

  void ExpectLoaded(int rows, const std::string& label) {
    EXPECT_TRUE(ui.messages.empty()) << label << ": " << (ui.messages.empty() ? "" : ui.messages[0].text);
    EXPECT_EQ(state.entries.RowCount(), rows) << label;
    EXPECT_FALSE(state.CurrentListPath.empty()) << label;
  }

  TempFolder temp;
  AppState state;
  FakeUiPort ui;
};

TEST_F(HostileInputsTest, EveryTruncationOfASmallListIsRefused) {
  const std::string xml = *FormatXmlList(SmallList());
  const std::string json = *FormatJsonList(SmallList());
  Load("whole.xml", xml);
  ExpectLoaded(2, "whole xml");
  Load("whole.json", json);
  ExpectLoaded(2, "whole json");

  // Length 0 is the empty file, and the longest cut lacks just the last byte. For that cut to be
  // broken the XML must end in the closing > of the root: after a trailing line break it would
  // still be a complete document.
  for (size_t length = 0; length < xml.size(); ++length) {
    Load("cut.xml", xml.substr(0, length));
    ExpectRefused(kXmlMessage, "xml cut at " + std::to_string(length));
  }
  for (size_t length = 0; length < json.size(); ++length) {
    Load("cut.json", json.substr(0, length));
    ExpectRefused(kJsonMessage, "json cut at " + std::to_string(length));
  }
}

TEST_F(HostileInputsTest, JsonNestedAHundredThousandLevelsIsRefused) {
  constexpr size_t kDepth = 100000;
  // The brackets balance, as do the braces of the objects below, so the first two files are
  // well-formed JSON and depth alone is the reason for refusal. The third is both deep and
  // unclosed.
  Load("arrays.json", "{\"data\":" + std::string(kDepth, '[') + std::string(kDepth, ']') + "}");
  ExpectRefused(kJsonMessage, "arrays");
  std::string objects;
  for (size_t i = 0; i < kDepth; ++i) objects += "{\"a\":";
  objects += "1" + std::string(kDepth, '}');
  Load("objects.json", objects);
  ExpectRefused(kJsonMessage, "objects");
  Load("unclosed.json", std::string(kDepth, '['));
  ExpectRefused(kJsonMessage, "unclosed");
}

// A well-formed deep document is a valid list (only the root's children are rows); left
// open it is broken. Either way the depth costs no stack.
TEST_F(HostileInputsTest, XmlElementNestedAHundredThousandLevels) {
  constexpr int kDepth = 100000;
  std::string open, close;
  for (int i = 0; i < kDepth; ++i) {
    open += "<e>";
    close += "</e>";
  }
  Load("open.xml", std::string(kXmlHead) + "<Param FileName=\"deep\">" + open);
  ExpectRefused(kXmlMessage, "left open");
  // The nested elements are closed but Param is not, so the root's end tag meets the wrong open
  // element.
  Load("mismatched.xml", std::string(kXmlHead) + "<Param FileName=\"deep\">" + open + close + "</UpdateList>");
  ExpectRefused(kXmlMessage, "end tags out of order");
  // With Param closed in its place the same document is valid, and the nested elements inside
  // Param add no rows: one row, named deep.
  Load("closed.xml", std::string(kXmlHead) + "<Param FileName=\"deep\">" + open + close + "</Param>" + kXmlTail);
  ExpectLoaded(1, "closed");
  EXPECT_EQ(state.entries.Rows()[0].FileName, "deep");
}

TEST_F(HostileInputsTest, DeclaredEntitiesAreNeverExpanded) {
  // Each entity refers ten times to the one before it: a is 10 characters, b 100, and j, the
  // tenth, would expand to 10,000,000,000.
  std::string laughs = "<!DOCTYPE UpdateList [\r\n<!ENTITY a \"aaaaaaaaaa\">\r\n";
  for (char level = 'b'; level <= 'j'; ++level) {
    laughs += std::string("<!ENTITY ") + level + " \"";
    for (int i = 0; i < 10; ++i) laughs += std::string("&") + static_cast<char>(level - 1) + ";";
    laughs += "\">\r\n";
  }
  laughs += "<!ENTITY file SYSTEM \"file:///etc/passwd\">\r\n]>\r\n";

  // These start with the DOCTYPE instead of kXmlHead, because a document type must stand before
  // the root element, which kXmlHead already opens.
  const std::pair<const char*, std::string> refused[] = {
      {"a billion laughs", laughs + "<UpdateList><Param FileName=\"&j;\"/></UpdateList>"},
      {"an external entity", laughs + "<UpdateList><Param FileName=\"&file;\"/></UpdateList>"},
      {"an entity in the size", laughs + "<UpdateList><Param Size=\"&a;\"/></UpdateList>"},
  };
  for (const auto& [label, bytes] : refused) {
    Load("entities.xml", bytes);
    ExpectRefused(kXmlMessage, label);
  }

  // Declared but unused: the rows are read as written, the declarations ignored.
  Load("unused.xml", laughs + "<UpdateList><Param FileName=\"&amp;j;\" MD5=\"\" Size=\"7\"/></UpdateList>");
  ExpectLoaded(1, "declared, unused");
  // The predefined entity amp is decoded once and gives the text &j;. Decoding the result again
  // would run into the declared entity j.
  EXPECT_EQ(state.entries.Rows()[0].FileName, "&j;");
  EXPECT_EQ(state.entries.Rows()[0].Size, 7);
}

TEST_F(HostileInputsTest, AttributeOfFiftyMegabytes) {
  // That is 52,428,800 bytes. The closed value must arrive at full length, and the MD5 after it
  // shows that reading went on correctly past it.
  const std::string huge(50u << 20, 'n');
  Load("huge.xml", std::string(kXmlHead) + "<Param FileName=\"" + huge + "\" MD5=\"m\" Size=\"1\"/>" + kXmlTail);
  ExpectLoaded(1, "closed attribute");
  EXPECT_EQ(state.entries.Rows()[0].FileName.size(), huge.size());
  EXPECT_EQ(state.entries.Rows()[0].MD5, "m");

  Load("unterminated.xml", std::string(kXmlHead) + "<Param FileName=\"" + huge);
  ExpectRefused(kXmlMessage, "unterminated attribute");
  Load("huge.json", "{\"data\":[{\"file_name\":\"" + huge);
  ExpectRefused(kJsonMessage, "unterminated string");
}

TEST_F(HostileInputsTest, NulBytesAreRefused) {
  using namespace std::string_literals;
  // The s suffix on the samples keeps their full length; built from a plain literal, a string
  // would end at the first NUL and the file would lose what is being tested.
  const std::string xmlRow = "<Param FileName=\"a\" MD5=\"\" Size=\"1\"/>";
  const std::pair<const char*, std::string> xml[] = {
      {"in a value", kXmlHead + "<Param FileName=\"a\0b\" Size=\"1\"/>"s + kXmlTail},
      {"in an element name", kXmlHead + "<Par\0am FileName=\"a\"/>"s + kXmlTail},
      {"between elements", kXmlHead + "\0"s + xmlRow + kXmlTail},
      {"after the root", kXmlHead + xmlRow + kXmlTail + "\0"s},
      {"only NULs", std::string(64, '\0')},
  };
  for (const auto& [label, bytes] : xml) {
    Load("nul.xml", bytes);
    ExpectRefused(kXmlMessage, std::string("xml ") + label);
  }
  const std::pair<const char*, std::string> json[] = {
      {"in a string", "{\"data\":[{\"file_name\":\"a\0b\"}]}"s},
      {"between tokens", "{\"data\":\0[]}"s},
      {"after the value", "{\"data\":[]}\0"s},
      {"only NULs", std::string(64, '\0')},
  };
  for (const auto& [label, bytes] : json) {
    Load("nul.json", bytes);
    ExpectRefused(kJsonMessage, std::string("json ") + label);
  }
}

TEST_F(HostileInputsTest, InvalidUtf8InJsonIsRefused) {
  // C0 AF spells / in two bytes, ED A0 80 is U+D800, F4 90 80 80 is U+110000, and E4 B8 lacks the
  // third byte of 中. The UTF-16 sample passes its length of 6 because it contains NULs, which
  // would otherwise end it after the opening brace.
  const std::pair<const char*, std::string> cases[] = {
      {"lone continuation byte", "{\"data\":[{\"file_name\":\"\x80\"}]}"},
      {"overlong slash", "{\"data\":[{\"file_name\":\"\xC0\xAF\"}]}"},
      {"encoded surrogate", "{\"data\":[{\"file_name\":\"\xED\xA0\x80\"}]}"},
      {"beyond U+10FFFF", "{\"data\":[{\"md5\":\"\xF4\x90\x80\x80\"}]}"},
      {"cut character at the end", "{\"data\":[]}\xE4\xB8"},
      {"GBK bytes", "{\"data\":[{\"file_name\":\"\xD6\xD0\xCE\xC4\"}]}"},
      {"UTF-16 text", std::string("\xFF\xFE{\0}\0", 6)},
  };
  for (const auto& [label, bytes] : cases) {
    Load("bad.json", bytes);
    ExpectRefused(kJsonMessage, label);
  }
}

TEST_F(HostileInputsTest, BytesThatAreNotGbkInXmlAreRefused) {
  // A GBK trail byte lies from 0x40 to 0xFE, leaving out 0x7F, so the quote (0x22), the space
  // (0x20), 0x7F and 0xFF cannot complete a character; 0xFF cannot begin one either.
  const std::pair<const char*, std::string> cases[] = {
      {"0xFF lead byte", "\xFF\xFF"},
      {"lead byte before a quote", "\x81\""},
      {"lead byte before a space", "\x81\x20"},
      {"0x7F as a trail byte", "\xD6\x7F"},
      {"0xFF as a trail byte", "\xD6\xFF"},
  };
  for (const auto& [label, bad] : cases) {
    Load("bad.xml", std::string(kXmlHead) + "<Param FileName=\"a" + bad + "\" Size=\"1\"/>" + kXmlTail);
    ExpectRefused(kXmlMessage, label);
  }
}

TEST_F(HostileInputsTest, SizesFarOutsideSixtyFourBitsSaturate) {
  constexpr int64_t kMax = INT64_MAX;
  constexpr int64_t kMin = INT64_MIN;
  // 401 digits, far past a double's limit of about 1.8e308. As text the value saturates, while as
  // a bare JSON number, further down, it makes the whole file refused.
  const std::string huge = "9" + std::string(400, '9');
  struct Case {
    const char* label;
    std::string value;
    int64_t size;
  };
  // Wrapping arithmetic would show here: modulo 2^64 the first value would become 0, and the one
  // past the minimum would become INT64_MAX.
  const Case cases[] = {
      {"2^64", "18446744073709551616", kMax},
      {"401 nines", huge, kMax},
      {"minus 401 nines", "-" + huge, kMin},
      {"one past the minimum", "-9223372036854775809", kMin},
      {"digits then junk", huge + "abc", kMax},
  };
  for (const Case& c : cases) {
    Load("big.xml", std::string(kXmlHead) + "<Param FileName=\"f\" Size=\"" + c.value + "\"/>" + kXmlTail);
    ExpectLoaded(1, std::string("xml ") + c.label);
    EXPECT_EQ(state.entries.Rows()[0].Size, c.size) << c.label;
    Load("big.json", "{\"data\":[{\"file_name\":\"f\",\"size\":\"" + c.value + "\"}]}");
    ExpectLoaded(1, std::string("json text ") + c.label);
    EXPECT_EQ(state.entries.Rows()[0].Size, c.size) << c.label;
  }
  // As JSON numbers: beyond 64 bits they saturate; beyond what a double holds the JSON
  // engine refuses the whole file (it will not turn them into infinity).
  const std::pair<std::string, int64_t> numbers[] = {
      {"18446744073709551616", kMax}, {"-18446744073709551616", kMin}, {"1e300", kMax}, {"1e18", 1000000000000000000}};
  for (const auto& [number, size] : numbers) {
    Load("number.json", "{\"data\":[{\"file_name\":\"f\",\"size\":" + number + "}]}");
    ExpectLoaded(1, "json number " + number);
    EXPECT_EQ(state.entries.Rows()[0].Size, size) << number;
  }
  for (const std::string& number : {huge, "-" + huge, std::string("1e400"), std::string("-1e400")}) {
    Load("overflow.json", "{\"data\":[{\"file_name\":\"f\",\"size\":" + number + "}]}");
    ExpectRefused(kJsonMessage, "json number " + number.substr(0, 20));
  }
}

// The status bar is written once per row; keeping every text would measure the fake.
class QuietPort : public FakeUiPort {
 public:
  void SetStatusText(std::string_view text) override { statusText = std::string(text); }
};

#ifdef __linux__
// Resets the peak resident size the kernel keeps for the process; false when the
// kernel refused, and the peak still holds whatever came before.
bool ResetPeakResident() {
  // Writing 5 to clear_refs sets the peak back to the current resident size. The flush forces the
  // write, so that good() reflects the kernel's answer and not just a filled buffer.
  std::ofstream clearRefs("/proc/self/clear_refs");
  clearRefs << "5" << std::flush;
  return clearRefs.good();
}

// Reads the line of the form "VmHWM: 20480 kB". Dropping the six characters of the label leaves
// the number in KiB, here 20480 * 1024 = 20971520 bytes. A result of -1 means no such line, which
// the caller's check for a positive value catches.
int64_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return ParseInteger(line.substr(6)) * 1024;
  }
  return -1;
}
#endif

EntryList MillionRows() {
  EntryList entries;
  entries.Reserve(1000000);
  for (int i = 0; i < 1000000; ++i) {
    // int64_t{i} widens before multiplying: the last size, 999999 * 4099 = 4098995901, does not
    // fit into a 32-bit int.
    entries.AppendEntry({"data\\folder" + std::to_string(i % 100) + "\\file" + std::to_string(i) + ".pak",
                         "0CA708F81B0461462011B9D39E1D4837", int64_t{i} * 4099, ""});
  }
  return entries;
}

TEST(HostileInputsLargeTest, AMillionRowListLoadsInBoundedMemory) {
  TempFolder temp;
  std::string xmlPath, jsonPath;
  {
    // The list lives only in this inner block, so it is destroyed before anything is measured and
    // just the two files remain as input.
    EntryList rows = MillionRows();
    xmlPath = temp.Write("million.xml", *FormatXmlList(rows));
    jsonPath = temp.Write("million.json", *FormatJsonList(rows));
  }
  for (const std::string& path : {xmlPath, jsonPath}) {
    // The whole file is read just for its length, and this must come before the peak is reset, or
    // the buffer would count as growth of the load.
    const int64_t fileBytes = static_cast<int64_t>(testing::ReadBytes(path).size());
    AppState state;
    QuietPort port;
#ifdef __linux__
    // Without the reset the peak would still hold the list built above, and any
    // growth below it would go unseen.
    ASSERT_TRUE(ResetPeakResident()) << "the peak resident size cannot be reset here, so the bound cannot be measured";
    const int64_t before = PeakResidentBytes();
    ASSERT_GT(before, 0);
#endif
    LoadListFile(state, port, path);
    ASSERT_TRUE(port.messages.empty()) << path;
    ASSERT_EQ(state.entries.RowCount(), 1000000) << path;
    EXPECT_EQ(state.entries.Rows()[999999].FileName, "data\\folder99\\file999999.pak");
    EXPECT_EQ(state.entries.Rows()[999999].Size, int64_t{999999} * 4099);
    EXPECT_EQ(port.statusText, "共有1000000条记录。");
#ifdef __linux__
    // The loaded state is still alive here, so its rows are part of the peak. For a file of
    // 100,000,000 bytes the bound below is 200,000,000 + 600,000,000 = 800,000,000 bytes.
    const int64_t growth = PeakResidentBytes() - before;
    std::cout << "[ measure  ] " << path.substr(path.size() - 12) << ": file " << fileBytes / 1048576
              << " MiB, peak resident growth " << growth / 1048576 << " MiB\n";
    // A sanitizer's shadow memory grows with the program's own.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The rows themselves need about 200 bytes each; the file, its decoded text and
    // the parser's own structures may come on top once each, but nothing per row more.
    EXPECT_LT(growth, 1000000 * int64_t{200} + 6 * fileBytes) << path;
#endif
#else
    (void)fileBytes;
#endif
  }
}

}  // namespace
}  // namespace tarvelo
