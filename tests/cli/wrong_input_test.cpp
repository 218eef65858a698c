// What each command does with input that is not what it needs: exit status 2, a message
// that names the command, the path and the reason, and no list written.
#include <gtest/gtest.h>

#include <functional>

#include "cli/cli.h"
#include "cli/command_usage.h"
#include "common/file_system.h"
#include "tests/cli_run.h"
#include "tests/cli_scan_summary.h"
#include "tests/ordinary_user.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::ErrBeforeSummary;
using testing::ReadBytes;
using testing::RunTool;

// A list with one row, whose Size of 3 fits the three bytes "abc" that SetUp writes to
// client/a.txt. The tests use it where the list has to open, so that a refusal comes from the
// other argument or option under test.
constexpr char kOneRowXml[] =
    "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<UpdateList>\r\n"
    "\t<Param FileName=\"a.txt\" MD5=\"EC0405C5AEF93E771CD80E0DB180B88B\" Size=\"3\"/>\r\n</UpdateList>";
constexpr char kNoRows[] = " is not a list: it has no \"data\" array of rows\n";

// rfind with position 0 can match at the start alone, so the rest of the text is not searched. An
// empty prefix matches any text.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// googletest builds a new fixture for each test, so files that one test writes under temp are made
// anew by the next one that needs them.
class CliWrongInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp.Write("client/a.txt", "abc");
    good = temp.Write("good.xml", kOneRowXml);
  }

  testing::TempFolder temp;
  std::string good;
};

struct WrongList {
  // Goes to the command as it stands and comes back in the message, so the expected text has to be
  // built from the same string.
  std::string path;
  std::string message;  // after "tarvelo-cli COMMAND: "; a message ending in ": " goes on with the system's words
};

// Every command that reads a list refuses each of these, whatever the file's extension.
TEST_F(CliWrongInputTest, ACommandThatReadsAListRefusesWhatIsNone) {
  // The folders releases/1.5.0 are not created, so opening fails for a reason that the system
  // words. The expected message therefore stops at ": ".
  const std::string missing = temp.Path("releases/1.5.0/UpdateList.xml");
  const std::string folder = temp.MakeFolder("folder.xml");
  // The JSON rows parse but hold no rows: "data" is absent, the top level is an array, or "data"
  // holds numbers where objects belong. All of these share kNoRows. The files without a byte get a
  // message of their own, and the last row is refused for its name, which has no extension.
  const WrongList cases[] = {
      {missing, "cannot open " + missing + ": "},
      {temp.Write("package.json", R"({"name": "app", "version": "1.0.0"})"), temp.Path("package.json") + kNoRows},
      {temp.Write("object.json", "{}"), temp.Path("object.json") + kNoRows},
      {temp.Write("array.json", "[]"), temp.Path("array.json") + kNoRows},
      {temp.Write("diff.json", R"({"added": [], "removed": [], "moved": [], "changed": [], "summary": {}})"),
       temp.Path("diff.json") + kNoRows},
      {temp.Write("numbers.json", R"({"data": [1, 2]})"), temp.Path("numbers.json") + kNoRows},
      {temp.Write("foo.xml", "<foo/>"), temp.Path("foo.xml") + " is not a list: its root element is not UpdateList\n"},
      {temp.Write("empty.xml", ""), temp.Path("empty.xml") + " is not a list: it is empty\n"},
      {temp.Write("empty.json", ""), temp.Path("empty.json") + " is not a list: it is empty\n"},
      {folder, "cannot open " + folder + ": it is a folder, not a file\n"},
      {temp.Write("services", "ftp 21/tcp\n"), temp.Path("services") + " is not a list: a list's name ends in .xml or .json\n"},
  };
  // Ends in .json, a format that can be written, so convert has no reason to refuse the output and
  // the input has to be what stops it.
  const std::string converted = temp.Path("converted.json");
  // Each entry turns the path of a wrong list into a full command line. For diff the wrong list is
  // NEW and the good one OLD, so the message has to name the second argument. The lambdas hold
  // references to locals and to the fixture, and must not outlive the test.
  const std::pair<const char*, std::function<std::vector<std::string>(const std::string&)>> commands[] = {
      {"verify", [&](const std::string& list) { return std::vector<std::string>{"verify", list, "--root", temp.Path("client")}; }},
      {"check", [](const std::string& list) { return std::vector<std::string>{"check", list}; }},
      {"show", [](const std::string& list) { return std::vector<std::string>{"show", list}; }},
      {"convert", [&](const std::string& list) { return std::vector<std::string>{"convert", list, converted}; }},
      {"diff", [&](const std::string& list) { return std::vector<std::string>{"diff", good, list}; }},
  };
  for (const auto& [command, args] : commands) {
    for (const WrongList& wrong : cases) {
      CliRun run = RunTool(args(wrong.path));
      // With show and foo.xml this gives "tarvelo-cli show: ", the path, then " is not a list: its
      // root element is not UpdateList" and a line feed. That ends in a line feed, not in ": ", so
      // it is compared whole below.
      const std::string expected = std::string("tarvelo-cli ") + command + ": " + wrong.message;
      EXPECT_EQ(run.status, cli::kExitUsage) << command << ' ' << wrong.path;
      EXPECT_EQ(run.out, "") << command << ' ' << wrong.path;
      if (expected.ends_with(": ")) {
        // The size must exceed the prefix by at least two characters. A line feed straight after
        // the colon would be one, so a message without a reason fails here.
        EXPECT_TRUE(StartsWith(run.err, expected) && run.err.size() > expected.size() + 1) << run.err;
      } else {
        EXPECT_EQ(run.err, expected);
      }
    }
  }
  // One look after the loops is enough for the whole table: convert was given this same output
  // with each wrong list, and a file left by one of the runs would show.
  EXPECT_FALSE(PathExists(converted));
}

// A command line that parsed but lacks what the command needs says what, then the usage.
TEST_F(CliWrongInputTest, AUsageErrorSaysWhatIsMissingOrMalformed) {
  // The path called other is never created by the test. It stands where a second file name is
  // needed, and its absence is checked at the end.
  const std::string list = good, other = temp.Path("other.xml");
  struct Case {
    std::vector<std::string> args;
    std::string line;  // after "tarvelo-cli COMMAND: "
    const char* usage;
    // Set on the rows for keygen, sign and verify-signature, which are skipped when the build
    // answers with its note.
    bool signing = false;
  };
  // Besides missing and surplus arguments, some rows pin how arguments are counted: in "digest
  // --jobs 2" the 2 belongs to the option and is not taken for a FILE, and for export-dll both "-"
  // and an empty string count as a PATH that was given but names no file.
  const Case cases[] = {
      {{"show"}, "missing LIST", cli::kShowUsage},
      {{"show", list, list}, "takes one LIST, got 2", cli::kShowUsage},
      {{"check"}, "missing LIST", cli::kCheckUsage},
      {{"check", list, list, list}, "takes one LIST, got 3", cli::kCheckUsage},
      {{"convert", list}, "missing OUT", cli::kConvertUsage},
      {{"convert"}, "missing IN and OUT", cli::kConvertUsage},
      {{"convert", list, other, other}, "takes IN and OUT, got 3", cli::kConvertUsage},
      {{"diff", list}, "missing NEW", cli::kDiffUsage},
      {{"diff", list, list, list}, "takes OLD and NEW, got 3", cli::kDiffUsage},
      {{"digest", "--jobs", "2"}, "missing FILE, one or more", cli::kDigestUsage},
      {{"export-dll"}, "missing PATH", cli::kExportDllUsage},
      {{"export-dll", other, other}, "takes one PATH, got 2", cli::kExportDllUsage},
      {{"export-dll", "-"}, "PATH names no file: '-'", cli::kExportDllUsage},
      {{"export-dll", ""}, "PATH names no file: ''", cli::kExportDllUsage},
      {{"export-dll", "--bogus"}, "unknown option '--bogus'", cli::kExportDllUsage},
      {{"scan", "--quiet"}, "missing SOURCE, one or more", cli::kScanUsage},
      {{"verify", list}, "missing --root DIR", cli::kVerifyUsage},
      {{"verify", "--root", temp.Path("client")}, "missing LIST", cli::kVerifyUsage},
      {{"verify", list, list, "--root", temp.Path("client")}, "takes one LIST, got 2", cli::kVerifyUsage},
      {{"update", "--list", list}, "missing INSTALL_DIR", cli::kUpdateUsage},
      {{"update", temp.Path("client")}, "missing --list LOCATION", cli::kUpdateUsage},
      {{"update", temp.Path("client"), temp.Path("client"), "--list", list}, "takes one INSTALL_DIR, got 2",
       cli::kUpdateUsage},
      {{"keygen"}, "missing KEYFILE", cli::kKeygenUsage, true},
      {{"keygen", other, other}, "takes one KEYFILE, got 2", cli::kKeygenUsage, true},
      {{"sign", list}, "missing --key KEYFILE", cli::kSignUsage, true},
      {{"sign", "--key", other}, "missing LIST", cli::kSignUsage, true},
      {{"verify-signature", list}, "missing --pub KEYFILE.pub", cli::kVerifySignatureUsage, true},
      {{"verify-signature", list, list, "--pub", other}, "takes one LIST, got 2", cli::kVerifySignatureUsage, true},
  };
  // A build without signing answers its commands with a note instead.
  const bool signing = RunTool({"keygen"}).err.find("cannot make or check signatures") == std::string::npos;
  for (const Case& c : cases) {
    // In a build without signing these commands print the note and not the usage, so the
    // comparisons below could not hold for them.
    if (c.signing && !signing) continue;
    CliRun run = RunTool(c.args);
    // For diff and check the number itself is expected, so a change to kExitUsage would leave
    // these two still held to 2.
    const int usageStatus = c.args[0] == "diff" || c.args[0] == "check" ? 2 : cli::kExitUsage;
    EXPECT_EQ(run.status, usageStatus) << c.line;
    // The whole of standard error is compared. For {"convert", list} it is "tarvelo-cli convert:
    // missing OUT", a line feed, and then kConvertUsage with nothing after it.
    EXPECT_EQ(run.err, "tarvelo-cli " + c.args[0] + ": " + c.line + "\n" + c.usage);
    EXPECT_EQ(run.out, "") << c.line;
  }
  // Rows for keygen, convert and export-dll name this path as an output, so a command that wrote
  // before it counted its arguments would leave a file here.
  EXPECT_FALSE(PathExists(other));
}

// A value that is not what its option takes is quoted back.
TEST_F(CliWrongInputTest, AMalformedValueIsQuoted) {
  // Each start breaks off before the upper limit, so the limits can change without touching this
  // table. The bad value must be the last argument of its row, because the loop takes it from
  // there.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"digest", good, "--jobs", "x"}, "tarvelo-cli digest: --jobs must be a whole number from 1 to "},
      {{"verify", good, "--root", temp.Path("client"), "--jobs=0"},
       "tarvelo-cli verify: --jobs must be a whole number from 1 to "},
      {{"digest", good, "--block-mib", "1.5"}, "tarvelo-cli digest: --block-mib must be a whole number from 1 to "},
  };
  for (const auto& [args, start] : cases) {
    CliRun run = RunTool(args);
    EXPECT_EQ(run.status, cli::kExitUsage) << start;
    EXPECT_TRUE(StartsWith(run.err, start)) << run.err;
    const std::string& last = args.back();
    // Handles both spellings of an option. "--jobs=0" has its '=' at index 6, so the value is "0"
    // from index 7 on; "1.5" does not begin with "--" and is the value itself.
    const std::string value = last.starts_with("--") ? last.substr(last.find('=') + 1) : last;
    EXPECT_TRUE(run.err.ends_with(", not '" + value + "'\n")) << run.err;
  }
}

// A list with no rows is still a list: the empty lists the tool saves open everywhere.
TEST_F(CliWrongInputTest, AnEmptyListIsAList) {
  // Unlike the files of zero bytes refused above, these have the frame of a list: the UpdateList
  // root, or a "data" array without elements. The XML text is the one a scan that lists nothing is
  // expected to write further down.
  const std::string lists[] = {
      temp.Write("empty-list.xml", "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<UpdateList/>"),
      temp.Write("empty-list.json", "{\r\n\t\"data\" : [\r\n\t]\r\n}"),
  };
  for (const std::string& list : lists) {
    // The first row spells out its type because the element type of the braced list is deduced
    // from it; the plain braces after it are converted to that type. For verify, client/a.txt is
    // on disk but not in the list, and the status is still kExitOk.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"show", list},
                                                 {"check", list},
                                                 {"verify", list, "--root", temp.Path("client")},
                                                 {"diff", list, list}}) {
      CliRun run = RunTool(args);
      EXPECT_EQ(run.status, cli::kExitOk) << args[0] << ' ' << list << ": " << run.err;
      EXPECT_EQ(run.err, "") << args[0] << ' ' << list;
    }
  }
}

// A root that does not exist gets the system's reason, so its message is compared up to ": ". A
// root that is a file gets a fixed text and is compared whole.
TEST_F(CliWrongInputTest, VerifyRefusesARootThatIsNoFolder) {
  const std::string missing = temp.Path("no-such-client");
  CliRun run = RunTool({"verify", good, "--root", missing});
  EXPECT_EQ(run.status, cli::kExitUsage);
  EXPECT_TRUE(StartsWith(run.err, "tarvelo-cli verify: cannot open " + missing + ": ")) << run.err;
  run = RunTool({"verify", good, "--root", good});
  EXPECT_EQ(run.status, cli::kExitUsage);
  EXPECT_EQ(run.err, "tarvelo-cli verify: the root " + good + " is not a folder\n");
}

// Outputs that cannot be written are found before the scan reads a file, and leave nothing.
TEST_F(CliWrongInputTest, AnOutputThatCannotBeWrittenStopsTheScanFirst) {
  const std::string notAFolder = temp.Write("plain-file", "x");
  // The name ends in .xml so that it passes as a list format and the refusal has to come from the
  // path being a folder.
  const std::string folder = temp.MakeFolder("taken.xml");
  const struct {
    std::string out;
    std::string message;
  } cases[] = {
      {temp.Path("x.yaml"),
       "cannot write " + temp.Path("x.yaml") + ": unknown list format; the name must end in .xml, .json, .csv or .txt\n"},
      {notAFolder + kPathSeparator + "list.xml", "cannot write " + notAFolder + kPathSeparator + "list.xml: "},
      {temp.Path("no/such/folder/list.xml"), "cannot write " + temp.Path("no/such/folder/list.xml") + ": "},
      {folder, "cannot write " + folder + ": it is a folder\n"},
  };
  for (const auto& c : cases) {
    // A source that cannot be read shows the scan did not start: its warning never comes.
    testing::ScopedReadFault failing([](const std::string&, int64_t) { return true; });
    for (const char* command : {"scan", "convert"}) {
      // The comparison goes through std::string because command is a pointer; == between two char
      // pointers would compare addresses, not text.
      const std::vector<std::string> args =
          command == std::string("scan") ? std::vector<std::string>{"scan", temp.Path("client"), "-o", c.out}
                                         : std::vector<std::string>{"convert", good, c.out};
      CliRun run = RunTool(args);
      const std::string expected = std::string("tarvelo-cli ") + command + ": " + c.message;
      EXPECT_EQ(run.status, cli::kExitUsage) << command << ' ' << c.out;
      if (expected.ends_with(": ")) {
        // Requires the first line feed to be the last character, so the error is one line. A
        // warning about an unreadable source would add a second line and fail here.
        EXPECT_TRUE(StartsWith(run.err, expected) && run.err.find('\n') == run.err.size() - 1) << run.err;
      } else {
        EXPECT_EQ(run.err, expected);
      }
    }
  }
  // A refused output must also leave what was there before: the plain file keeps its one byte and
  // the folder remains a folder.
  EXPECT_FALSE(PathExists(temp.Path("x.yaml")));
  EXPECT_EQ(ReadBytes(notAFolder), "x");
  EXPECT_TRUE(IsDirectory(folder));
}

#ifndef _WIN32
// Root writes into any folder, so the folder's permissions are tried as an ordinary user.
TEST_F(CliWrongInputTest, AReadOnlyOutputFolderStopsTheScanFirst) {
  const std::string readOnly = temp.MakeFolder("read-only");
  // Mode 0555 allows listing and entering the folder but not creating a file in it.
  ASSERT_EQ(chmod(readOnly.c_str(), 0555), 0);
  testing::ScopedOrdinaryUser user(temp.Path("client/a.txt"));
  // Where the change of user did not succeed the test is skipped, since a run as root would be
  // able to write the list and the expected refusal would not come.
  if (!user.failure().empty()) GTEST_SKIP() << user.failure();
  const std::string out = readOnly + "/list.xml";
  CliRun run = RunTool({"scan", temp.Path("client"), "-o", out});
  EXPECT_EQ(run.status, cli::kExitUsage);
  EXPECT_EQ(run.err, "tarvelo-cli scan: cannot write " + out + ": Permission denied\n");
  EXPECT_FALSE(PathExists(out));
}
#endif

TEST_F(CliWrongInputTest, AScanThatListsNothingSaysSo) {
  const std::string out = temp.Path("list.xml");
  // The pattern excludes client/a.txt, the one file in the folder. Without --fail-empty that is a
  // success which still writes a list, and the message comes before the summary.
  CliRun run = RunTool({"scan", temp.Path("client"), "--exclude", "*", "-o", out});
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(ErrBeforeSummary(run.err), "tarvelo-cli scan: no files listed\n");
  EXPECT_EQ(ReadBytes(out), "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<UpdateList/>");

  // With --fail-empty the empty list is a failure and is not written.
  const std::string refused = temp.Path("refused.xml");
  run = RunTool({"scan", temp.Path("client"), "--exclude", "*", "-o", refused, "--fail-empty"});
  EXPECT_EQ(run.status, cli::kExitFailure);
  // Compared without ErrBeforeSummary: when the empty list is a failure, no summary follows the
  // message.
  EXPECT_EQ(run.err, "tarvelo-cli scan: no files listed\n");
  EXPECT_FALSE(PathExists(refused));
  // The same option with a file to list succeeds, so it is the empty result that fails and not the
  // option. This run comes last because it names the path whose absence was just checked.
  EXPECT_EQ(RunTool({"scan", temp.Path("client"), "-o", refused, "--fail-empty"}).status, cli::kExitOk);
}

}  // namespace
}  // namespace tarvelo
