#include <gtest/gtest.h>

#include "cli/cli.h"
#include "tests/cli_run.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::RunTool;

constexpr char kAbc[] = "EC0405C5AEF93E771CD80E0DB180B88B";
constexpr char kEmpty[] = "D41D8CD98F00B204E9800998ECF8427E";

std::string JsonList(const std::vector<std::vector<std::string>>& rows) {
  std::string json = "{\"data\":[";
  for (const auto& row : rows) {
    if (json.back() != '[') json += ",";
    json += "{\"file_name\":\"" + row[0] + "\",\"md5\":\"" + row[1] + "\",\"size\":\"" + row[2] + "\"}";
  }
  return json + "]}";
}

TEST(CliCheck, ACleanListPassesSilently) {
  testing::TempFolder temp;
  const std::string list = temp.Write("clean.json", JsonList({{"a.txt", kAbc, "3"},
                                                              {"sub\\\\empty", kEmpty, "0"},
                                                              {"\xe8\xb5\x84\xe6\xba\x90\\\\b.txt", kAbc, "3"}}));
  CliRun run = RunTool({"check", list});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

TEST(CliCheck, ReportsOneLinePerFinding) {
  testing::TempFolder temp;
  const std::string list = temp.Write(
      "findings.json", JsonList({
                           {"a.txt", kAbc, "3"},
                           {"..\\\\up.txt", kAbc, "3"},                  // unsafe
                           {"A.TXT", kAbc, "3"},                         // duplicate
                           {"unread.bin", "", "0"},                      // empty-digest
                           {"short.bin", "EC0405C5", "3"},               // bad-digest
                           {"lower.bin", "ec0405c5aef93e771cd80e0db180b88b", "3"},  // bad-digest
                           {"zero.bin", kAbc, "0"},                      // bad-size
                           {"notempty.bin", kEmpty, "7"},                // bad-size
                           {"\xed\x95\x9c.txt", kAbc, "3"},              // not-gbk (Korean)
                           {"COM1\\\\x", kAbc, "-1"},                    // unsafe, bad-size
                       }));
  CliRun run = RunTool({"check", list});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "unsafe ..\\up.txt\n"
            "duplicate A.TXT\n"
            "empty-digest unread.bin\n"
            "bad-digest short.bin\n"
            "bad-digest lower.bin\n"
            "bad-size zero.bin\n"
            "bad-size notempty.bin\n"
            "not-gbk \xed\x95\x9c.txt\n"
            "unsafe COM1\\x\n"
            "bad-size COM1\\x\n");
  EXPECT_EQ(run.err, "");
}

// A Windows client's file system folds letter case beyond A-Z and takes '/' for '\':
// each second row names the file of the first there, so one overwrites the other.
TEST(CliCheck, FindsDuplicatesAsAWindowsClientComparesNames) {
  testing::TempFolder temp;
  const std::string list = temp.Write(
      "folded.json", JsonList({
                         {"bin\\\\\xD0\xA4.dll", kAbc, "3"},  // Ф
                         {"bin\\\\\xD1\x84.dll", kAbc, "3"},  // ф
                         {"\xCE\xA3.dat", kAbc, "3"},           // Σ
                         {"\xCF\x83.dat", kAbc, "3"},           // σ
                         {"a/b.txt", kAbc, "3"},
                         {"a\\\\b.txt", kAbc, "3"},
                         {"\xCE\xA9.txt", kAbc, "3"},           // Ω
                         {"\xCF\x89.TXT", kAbc, "3"},           // ω
                         {"x\\\\y.txt", kAbc, "3"},             // rows that fold into no other
                         {"z.txt", kAbc, "3"},
                     }));
  CliRun run = RunTool({"check", list});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "duplicate bin\\\xD1\x84.dll\n"
            "duplicate \xCF\x83.dat\n"
            "duplicate a\\b.txt\n"
            "duplicate \xCF\x89.TXT\n");
}

// No Windows client can create a name with one of these characters.
TEST(CliCheck, CharactersWindowsRefusesAreUnsafe) {
  testing::TempFolder temp;
  const char* names[] = {"a<b", "a>b", "a\\\"b", "a|b", "sub\\\\what?.txt", "*.dll"};
  std::vector<std::vector<std::string>> rows;
  for (const char* name : names) rows.push_back({name, kAbc, "3"});
  CliRun run = RunTool({"check", temp.Write("refused.json", JsonList(rows))});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "unsafe a<b\nunsafe a>b\nunsafe a\"b\nunsafe a|b\nunsafe sub\\what?.txt\nunsafe *.dll\n");
}

// More than 200 UTF-16 units leave a client without long-path support too little of
// MAX_PATH for its folder. Units are counted, not bytes: 中 is one, 𐐀 two.
TEST(CliCheck, ANameOfMoreThanTwoHundredUnitsIsLong) {
  testing::TempFolder temp;
  std::string han;
  for (int i = 0; i < 200; ++i) han += "\xE4\xB8\xAD";
  const std::string fits(200, 'a');
  const std::string over = std::string(200, 'b') + "c";
  const std::string pair = std::string(199, 'd') + "\xF0\x90\x90\x80";
  const std::string deep = std::string(100, 'e') + "\\" + std::string(100, 'f');  // 201 units
  const std::string list = temp.Write("long.json", JsonList({{fits, kAbc, "3"},
                                                            {han, kAbc, "3"},
                                                            {over, kAbc, "3"},
                                                            {pair, kAbc, "3"},
                                                            {std::string(100, 'e') + "\\\\" + std::string(100, 'f'),
                                                             kAbc, "3"}}));
  CliRun run = RunTool({"check", list});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "long-name " + over + "\nlong-name " + pair + "\nnot-gbk " + pair + "\nlong-name " + deep + "\n");
}

// A client may open another file by a name of this shape: its 8.3 short name.
TEST(CliCheck, ANameShapedAsAShortNameIsFound) {
  testing::TempFolder temp;
  const std::string list = temp.Write("short.json", JsonList({{"longfilename.txt", kAbc, "3"},
                                                             {"LONGFI~1.TXT", kAbc, "3"},
                                                             {"_TAR~KDA\\\\planted.txt", kAbc, "3"},
                                                             {"bin\\\\lo1a2b~1.dll", kAbc, "3"},
                                                             {"~WRL0001.tmp", kAbc, "3"},
                                                             {"PROGRA~1\\\\a b.txt", kAbc, "0"}}));
  CliRun run = RunTool({"check", list});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "short-name LONGFI~1.TXT\n"
            "short-name _TAR~KDA\\planted.txt\n"
            "short-name bin\\lo1a2b~1.dll\n"
            "bad-size PROGRA~1\\a b.txt\n"
            "short-name PROGRA~1\\a b.txt\n");
}

TEST(CliCheck, UnreadableListsAndUsageErrorsExitWithTwo) {
  testing::TempFolder temp;
  const std::string broken = temp.Write("broken.xml", "<UpdateList><Param");
  CliRun run = RunTool({"check", broken});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "tarvelo-cli check: " + broken + " is not a list: not well-formed XML, or not in GBK\n");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"check"},
                                               {"check", broken, broken},
                                               {"check", "--bogus", broken},
                                               {"check", temp.Path("missing.xml")}}) {
    run = RunTool(args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_NE(run.err, "") << args.back();
  }
}

}  // namespace
}  // namespace tarvelo
