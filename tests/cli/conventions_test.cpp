// The conventions of a command line people type and scripts call: --opt=value, COMMAND
// --help, "-" for standard input and output, --template for text only, --version.
#include <gtest/gtest.h>

#include <regex>

#include "cli/cli.h"
#include "cli/command_usage.h"
#include "common/file_system.h"
#include "tests/cli_run.h"
#include "tests/cli_scan_summary.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::ErrBeforeSummary;
using testing::ReadBytes;
using testing::RunTool;
using testing::RunToolWithInput;

constexpr char kOneRowXml[] =
    "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<UpdateList>\r\n"
    "\t<Param FileName=\"a.txt\" MD5=\"EC0405C5AEF93E771CD80E0DB180B88B\" Size=\"3\"/>\r\n</UpdateList>";
constexpr char kOneRowJson[] =
    "{\r\n\t\"data\" : [{\r\n\t\t\t\"file_name\" : \"a.txt\",\r\n"
    "\t\t\t\"md5\"       : \"EC0405C5AEF93E771CD80E0DB180B88B\",\r\n\t\t\t\"size\"      : \"3\"\r\n\t\t}\r\n\r\n\t]\r\n}";

class CliConventionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp.Write("client/a.txt", "abc");
    client = temp.Path("client");
    good = temp.Write("good.xml", kOneRowXml);
  }

  testing::TempFolder temp;
  std::string client, good;
};

TEST_F(CliConventionsTest, AValueMayFollowItsOptionAfterAnEqualsSign) {
  CliRun joined = RunTool({"scan", client, "--root=" + client, "--jobs=2", "--exclude=*.tmp"});
  EXPECT_EQ(joined.status, cli::kExitOk) << joined.err;
  EXPECT_EQ(joined.out, kOneRowXml);
  EXPECT_EQ(joined.out, RunTool({"scan", client, "--root", client, "--jobs", "2", "--exclude", "*.tmp"}).out);

  CliRun flag = RunTool({"scan", client, "--quiet=yes"});
  EXPECT_EQ(flag.status, cli::kExitUsage);
  EXPECT_TRUE(flag.err.starts_with("tarvelo-cli scan: --quiet takes no value\n")) << flag.err;
  EXPECT_EQ(flag.out, "");
}

TEST_F(CliConventionsTest, CommandHelpPrintsItsUsageOnStdout) {
  const std::pair<const char*, const char*> commands[] = {
      {"digest", cli::kDigestUsage},   {"export-dll", cli::kExportDllUsage},
      {"show", cli::kShowUsage},       {"convert", cli::kConvertUsage},
      {"scan", cli::kScanUsage},       {"verify", cli::kVerifyUsage},
      {"check", cli::kCheckUsage},     {"diff", cli::kDiffUsage},
      {"keygen", cli::kKeygenUsage},   {"sign", cli::kSignUsage},
      {"verify-signature", cli::kVerifySignatureUsage}, {"update", cli::kUpdateUsage},
  };
  for (const auto& [command, usage] : commands) {
    for (const char* help : {"--help", "-h"}) {
      // Asked for among other arguments too, as in a command line being edited.
      CliRun run = RunTool({command, good, help});
      EXPECT_EQ(run.status, cli::kExitOk) << command << ' ' << help;
      EXPECT_EQ(run.out, usage) << command << ' ' << help;
      EXPECT_EQ(run.err, "") << command << ' ' << help;
    }
  }
  // After "--" it is a name like any other.
  CliRun run = RunTool({"show", "--", "--help"});
  EXPECT_EQ(run.status, cli::kExitUsage);
  EXPECT_EQ(run.out, "");
}

TEST_F(CliConventionsTest, ADashReadsAListFromStandardInput) {
  CliRun run = RunToolWithInput({"show", "-"}, kOneRowXml);
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(run.out, "a.txt\tEC0405C5AEF93E771CD80E0DB180B88B\t3 B\n");
  // The format is told by the content: JSON here.
  run = RunToolWithInput({"verify", "-", "--root", client}, kOneRowJson);
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(run.out.rfind("summary: 1 ok,", 0), 0u) << run.out;
  run = RunToolWithInput({"diff", good, "-"}, kOneRowJson);
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  run = RunToolWithInput({"check", "-"}, kOneRowJson);
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;

  const std::pair<std::string, std::string> wrong[] = {
      {"{}", "tarvelo-cli check: standard input is not a list: it has no \"data\" array of rows\n"},
      {"<foo/>", "tarvelo-cli check: standard input is not a list: its root element is not UpdateList\n"},
      {"", "tarvelo-cli check: standard input is not a list: it is empty\n"},
  };
  for (const auto& [input, message] : wrong) {
    run = RunToolWithInput({"check", "-"}, input);
    EXPECT_EQ(run.status, cli::kExitUsage) << input;
    EXPECT_EQ(run.err, message);
  }
  run = RunToolWithInput({"diff", "-", "-"}, kOneRowXml);
  EXPECT_EQ(run.status, cli::kExitUsage);
  EXPECT_EQ(run.err, "tarvelo-cli diff: standard input (-) holds one list; name a file for the other\n");
}

TEST_F(CliConventionsTest, ADashWritesAListToStandardOutput) {
  const std::string json = temp.Write("good.json", kOneRowJson);
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"scan", client, "--root", client, "-o", "-"}, kOneRowXml},
      {{"scan", client, "--root", client, "-o", "-", "--format", "json"}, kOneRowJson},
      {{"scan", client, "--root", client, "--format=csv"}, "\"a.txt\",\"EC0405C5AEF93E771CD80E0DB180B88B\",\"3\""},
      {{"convert", json, "-"}, kOneRowXml},
      {{"convert", good, "-", "--format", "txt", "--template", "[FILE_NAME] [SIZE]"}, "a.txt 3"},
  };
  for (const auto& c : cases) {
    CliRun run = RunTool(c.args);
    EXPECT_EQ(run.status, cli::kExitOk) << c.args.back() << run.err;
    EXPECT_EQ(run.out, c.out) << c.args.back();
    EXPECT_EQ(ErrBeforeSummary(run.err), "") << c.args.back();
  }
  EXPECT_FALSE(PathExists("-"));
}

TEST_F(CliConventionsTest, TemplateAndFormatMustFitTheOutput) {
  const std::string xmlOut = temp.Path("out.xml");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"scan", client, "-o", xmlOut, "--template", "[MD5]"},
       "tarvelo-cli scan: --template shapes a text export; " + xmlOut + " is not a .txt file\n"},
      {{"scan", client, "--template", "[MD5]"},
       "tarvelo-cli scan: --template shapes a text export; standard output gets one with --format txt\n"},
      {{"convert", good, xmlOut, "--template=[MD5]"},
       "tarvelo-cli convert: --template shapes a text export; " + xmlOut + " is not a .txt file\n"},
      {{"convert", good, xmlOut, "--format", "json"},
       "tarvelo-cli convert: --format names the format of standard output (-); the extension of " + xmlOut +
           " names its own\n"},
      {{"convert", good, "-", "--format", "yaml"}, "tarvelo-cli convert: --format must be xml, json, csv or txt, not 'yaml'\n"},
  };
  for (const auto& c : cases) {
    CliRun run = RunTool(c.args);
    EXPECT_EQ(run.status, cli::kExitUsage) << c.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(PathExists(xmlOut));
}

TEST(CliVersion, NamesTheCommitThePlatformTheMd5PathAndSigning) {
  CliRun run = RunTool({"--version"});
  EXPECT_EQ(run.status, cli::kExitOk);
  std::smatch fields;
  ASSERT_TRUE(std::regex_match(run.out, fields,
                               std::regex("tarvelo-cli [0-9]+\\.[0-9]+\\.[0-9]+\n"
                                          "commit: ([0-9a-f]{12}|unknown)\n"
                                          "platform: ([a-z]+)-(x86_64|i686)\n"
                                          "MD5: (scalar|sse2|avx2|avx512)\n"
                                          "signing: (built in|not built in)\n")))
      << run.out;
#ifdef _WIN32
  EXPECT_EQ(fields[2], "windows");
#else
  EXPECT_EQ(fields[2], "linux");
#endif
  EXPECT_EQ(fields[3], sizeof(void*) == 8 ? "x86_64" : "i686");
  // A build without signing answers its commands with a note.
  const bool noted = RunTool({"keygen"}).err.find("cannot make or check signatures") != std::string::npos;
  EXPECT_EQ(fields[5], noted ? "not built in" : "built in");
}

}  // namespace
}  // namespace tarvelo
