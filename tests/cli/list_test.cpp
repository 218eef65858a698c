/*
 * Drives the show and convert commands through RunTool and compares exit status, standard output,
 * standard error and written files with literal text; FindListFormat is called directly at the
 * end. The sample kTwoRowXml feeds several tests, and its shown, CSV, text and XML forms are
 * spelled out here, so a change to the sample must be carried into each of them. The tests keep
 * two kinds of failure apart: kExitUsage for wrong arguments, input that cannot be read as a list
 * and targets that cannot be used, and kExitFailure for rows that GBK cannot hold.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"
#include "cli/list_io.h"
#include "common/file_system.h"
#include "listfile/list_formats.h"
#include "tests/list_samples.h"
#include "tests/cli_run.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::kTwoRowXml;
using testing::ReadBytes;

// The size column is scaled by 1024 with two decimals, so the sample's 1536 bytes show as 1.50 KB,
// while zero shows as a bare "0 B".
constexpr char kTwoRowShown[] =
    "bin\\app.exe\tA1B2C3D4E5F60718293A4B5C6D7E8F90\t1.50 KB\n"
    "docs\\Tom & Jerry's.txt\tD41D8CD98F00B204E9800998ECF8427E\t0 B\n";

using testing::CliRun;
using testing::RunTool;

class CliListTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so names such as list.xml can be reused
  // between tests without meeting an earlier test's file.
  testing::TempFolder folder;
};

TEST_F(CliListTest, ShowPrintsEveryRowOfXmlAndJson) {
  std::string xml = folder.Write("list.xml", kTwoRowXml);
  CliRun run = RunTool({"show", xml});
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.out, kTwoRowShown);
  EXPECT_EQ(run.err, "");

  // One row covers several rules: the extension matches in any letter case, the dot in the folder
  // name dir.v2 is not taken for an extension, the JSON escape \/ becomes a plain slash, and size
  // may be a number instead of a string. The digest "M" is printed as it stands, and 3221225472 is
  // 3 * 1024^3, hence 3.00 GB.
  std::string json = folder.Write("dir.v2/LIST.Json",
                                  R"({"data":[{"file_name":"中文\/a","md5":"M","size":3221225472}]})");
  run = RunTool({"show", json});
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.out, "中文/a\tM\t3.00 GB\n");
}

TEST_F(CliListTest, ShowSaysWhyAListWasNotReadAndExitsWithTwo) {
  const std::string missing = folder.Path("missing.xml");
  const std::string xmlBroken = " is not a list: not well-formed XML, or not in GBK\n";
  const std::string jsonBroken = " is not a list: not valid JSON, or not in UTF-8\n";
  // Each pair holds a path and how its message must begin after the command's prefix. In
  // latin1.json the byte E9 opens a multi-byte UTF-8 sequence that the following quote breaks off.
  // In xml.d/list the content is a good list, but the extension belongs to the folder, so the name
  // decides and the file is refused.
  const std::pair<std::string, std::string> cases[] = {
      {folder.Write("bad.xml", "<L><P></Q></L>"), folder.Path("bad.xml") + xmlBroken},
      // The rest of the line is the system's own reason.
      {missing, "cannot open " + missing + ": "},
      {folder.Write("bad.json", "{\"data\":["), folder.Path("bad.json") + jsonBroken},
      {folder.Write("latin1.json", "[\"caf\xE9\"]"), folder.Path("latin1.json") + jsonBroken},
      {folder.Write("list.txt", "x"), "cannot read " + folder.Path("list.txt") + ": a text export is written, never read\n"},
      {folder.Write("list.csv", "\"a\",\"b\",\"1\""),
       "cannot read " + folder.Path("list.csv") + ": a CSV list is written, never read\n"},
      {folder.Write("xml.d/list", kTwoRowXml),
       folder.Path("xml.d/list") + " is not a list: a list's name ends in .xml or .json\n"},
  };
  for (const auto& [path, message] : cases) {
    CliRun run = RunTool({"show", path});
    EXPECT_EQ(run.status, cli::kExitUsage) << path;
    EXPECT_EQ(run.out, "") << path;
    // 18 is the length of "tarvelo-cli show: ". Only that many characters plus the message are
    // compared, because the line for missing.xml goes on with text from the system.
    EXPECT_EQ(run.err.substr(0, message.size() + 18), "tarvelo-cli show: " + message);
  }
}

TEST_F(CliListTest, UsageErrors) {
  std::string xml = folder.Write("list.xml", kTwoRowXml);
  // These cover too few and too many operands, unknown options, and an option whose value is
  // absent because it comes last.
  const std::vector<std::string> cases[] = {
      {"show"},
      {"show", xml, xml},
      {"show", "--all", xml},
      {"convert", xml},
      {"convert", xml, folder.Path("a.json"), folder.Path("b.json")},
      {"convert", xml, folder.Path("a.txt"), "--template"},
      {"convert", "--fast", xml, folder.Path("a.json")},
  };
  for (const std::vector<std::string>& args : cases) {
    CliRun run = RunTool(args);
    EXPECT_EQ(run.status, cli::kExitUsage) << args.size();
    EXPECT_NE(run.err, "");
    EXPECT_EQ(run.out, "");
  }
  // Some refused command lines name a readable input and one of these targets, so this shows that
  // bad arguments are rejected without creating the output.
  EXPECT_FALSE(PathExists(folder.Path("a.json")));
  EXPECT_FALSE(PathExists(folder.Path("a.txt")));
}

TEST_F(CliListTest, ConvertWritesEachFormatByItsExtension) {
  std::string xml = folder.Write("list.xml", kTwoRowXml);
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    std::string bytes;
  };
  // Rows are joined by CRLF with none after the last one, and sizes are plain byte counts, not the
  // scaled text of show. The named.txt case has its placeholders in lower case, which must work
  // like upper case. XML written from XML must give back the sample byte for byte.
  const Case cases[] = {
      {"out.CSV", {},
       "\"bin\\app.exe\",\"A1B2C3D4E5F60718293A4B5C6D7E8F90\",\"1536\"\r\n"
       "\"docs\\Tom & Jerry's.txt\",\"D41D8CD98F00B204E9800998ECF8427E\",\"0\""},
      {"out.txt", {},
       "A1B2C3D4E5F60718293A4B5C6D7E8F90|1536|bin\\app.exe\r\n"
       "D41D8CD98F00B204E9800998ECF8427E|0|docs\\Tom & Jerry's.txt"},
      {"named.txt", {"--template", "[file_name] = [size]"},
       "bin\\app.exe = 1536\r\ndocs\\Tom & Jerry's.txt = 0"},
      {"again.xml", {}, kTwoRowXml},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"convert", xml, folder.Path(c.name)};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    CliRun run = RunTool(args);
    EXPECT_EQ(run.status, cli::kExitOk) << c.name << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadBytes(folder.Path(c.name)), c.bytes) << c.name;
  }
}

TEST_F(CliListTest, ConvertRoundTripsThroughJson) {
  std::string xml = folder.Write("list.xml", kTwoRowXml);
  // ASSERT stops the test here on failure, since the second convert reads the file that this one
  // writes.
  ASSERT_EQ(RunTool({"convert", xml, folder.Path("list.json")}).status, cli::kExitOk);
  ASSERT_EQ(RunTool({"convert", folder.Path("list.json"), folder.Path("back.xml")}).status, cli::kExitOk);
  EXPECT_EQ(ReadBytes(folder.Path("back.xml")), kTwoRowXml);
  // With IN and OUT the same path, the list has to be read completely before the target is
  // replaced, or the rows would be lost.
  ASSERT_EQ(RunTool({"convert", xml, xml}).status, cli::kExitOk);  // in place
  EXPECT_EQ(ReadBytes(xml), kTwoRowXml);
}

// A text export names the first row whose line GBK cannot hold, with the line, so the
// publisher learns which file to rename; nothing is written.
TEST_F(CliListTest, TextExportNamesTheRowGbkCannotHold) {
  // Row 1 fits GBK; rows 2 and 3 both hold U+1F600, which GBK lacks. A message naming row 2
  // therefore shows that rows count from 1 and that the first bad one is reported.
  const std::string xml = folder.Write(
      "list.xml", "<UpdateList><P FileName=\"ok.txt\" Size=\"1\"/><P FileName=\"smile&#x1F600;&#x1B;.txt\" "
                  "Size=\"2\"/><P FileName=\"&#x1F600;\" Size=\"3\"/></UpdateList>");
  const std::string txt = folder.Path("out.txt");
  // Standard output has no extension to choose a format by, so that case needs --format, and its
  // message says "standard output" in place of a path.
  const struct {
    std::vector<std::string> args;
    std::string target;
  } cases[] = {
      {{"convert", xml, txt, "--template", "[SIZE] [FILE_NAME]"}, txt},
      {{"convert", xml, "-", "--format", "txt", "--template", "[SIZE] [FILE_NAME]"}, "standard output"},
  };
  for (const auto& c : cases) {
    CliRun run = RunTool(c.args);
    EXPECT_EQ(run.status, cli::kExitFailure) << c.target;
    // The 2 after the second colon is the row's size, put there by the template, not the row
    // number again. The emoji appears as its UTF-8 bytes, but the escape character U+001B is
    // spelled out as the four characters \x1b, so no raw control character reaches the terminal.
    EXPECT_EQ(run.err, "tarvelo-cli convert: cannot write " + c.target +
                           ": row 2 holds a character GBK lacks: 2 smile\xF0\x9F\x98\x80\\x1b.txt\n");
    // Row 1 alone could have been printed; empty output shows that nothing is sent until every row
    // is known to fit.
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(PathExists(txt));
}

TEST_F(CliListTest, ConvertFailuresLeaveNoPartialOutput) {
  std::string xml = folder.Write("list.xml",
                                 "<UpdateList><P FileName=\"&#x1F600;.txt\" Size=\"1\"/></UpdateList>");  // not in GBK
  // The target already has content, so the check below proves that a failed convert leaves an
  // existing file as it was, not merely that it creates none.
  std::string old = folder.Write("old.csv", "old");
  CliRun run = RunTool({"convert", xml, old});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.err, "tarvelo-cli convert: cannot write " + old + ": a name holds a character GBK lacks\n");
  EXPECT_EQ(ReadBytes(old), "old");

  std::string txt = folder.Path("out.txt");
  EXPECT_EQ(RunTool({"convert", xml, txt}).status, cli::kExitFailure);
  EXPECT_FALSE(PathExists(txt));

  // What the command line asks for wrongly is a usage error, found before any reading.
  std::string dat = folder.Path("out.dat");
  run = RunTool({"convert", xml, dat});
  EXPECT_EQ(run.status, cli::kExitUsage);
  EXPECT_EQ(run.err, "tarvelo-cli convert: cannot write " + dat +
                         ": unknown list format; the name must end in .xml, .json, .csv or .txt\n");
  EXPECT_FALSE(PathExists(dat));

  std::string json = folder.Path("out.json");
  run = RunTool({"convert", folder.Write("broken.xml", "<L>"), json});
  EXPECT_EQ(run.status, cli::kExitUsage);
  EXPECT_EQ(run.err, "tarvelo-cli convert: " + folder.Path("broken.xml") + " is not a list: not well-formed XML, or not in GBK\n");
  EXPECT_FALSE(PathExists(json));

  std::string intoMissingFolder = folder.Path("no/such/out.json");
  run = RunTool({"convert", xml, intoMissingFolder});
  EXPECT_EQ(run.status, cli::kExitUsage);
  // rfind with position 0 can match only at the start, so this is a prefix test; the reason after
  // the colon is left out of the comparison and printed on failure.
  EXPECT_EQ(run.err.rfind("tarvelo-cli convert: cannot write " + intoMissingFolder + ": ", 0), 0u) << run.err;
}

TEST(ListIoTest, FormatsByExtension) {
  const std::pair<const char*, std::optional<ListFormat>> cases[] = {
      {"a.xml", ListFormat::Xml},  {"A.XML", ListFormat::Xml},
      {"a.Json", ListFormat::Json}, {"a.csv", ListFormat::Csv},
      {"a.txt", ListFormat::Text},  {"a.dat", std::nullopt},
      {"a.xml.bak", std::nullopt},       {"dir.xml/list", std::nullopt},
      {"dir.xml\\list", std::nullopt},   {"list.", std::nullopt},
  };
  for (const auto& [path, format] : cases) {
    const ListFormatRule* rule = FindListFormat(path);
    // FindListFormat returns null for a name it does not know, which is turned into nullopt here
    // so that both outcomes compare in one line.
    EXPECT_EQ(rule ? std::optional(rule->format) : std::nullopt, format) << path;
  }
}

}  // namespace
}  // namespace tarvelo
