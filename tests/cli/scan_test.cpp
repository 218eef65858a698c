#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "cli/cli.h"
#include "cli/pipeline_options.h"
#include "common/file_system.h"
#include "common/text.h"
#include "tests/cli_run.h"
#include "tests/cli_scan_summary.h"
#include "tests/ordinary_user.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::ReadBytes;

using testing::CliRun;
using testing::ErrBeforeSummary;
using testing::RunTool;

std::string XmlRow(const std::string& name, const std::string& md5, const std::string& size) {
  return "\t<Param FileName=\"" + name + "\" MD5=\"" + md5 + "\" Size=\"" + size + "\"/>\r\n";
}

std::string XmlList(const std::string& rows) {
  return "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<UpdateList>\r\n" + rows + "</UpdateList>";
}

// One file in each folder, so the walk order is the same on every file system.
class CliScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp.Write("pub/a.txt", "abc");
    temp.Write("pub/sub/empty.txt", "");
    temp.WriteRepeated("pub/sub/deep/big.bin", '\0', 1048577);
    pub = temp.Path("pub");
  }

  std::string Rows(const std::string& prefix) const {
    return XmlRow(prefix + "a.txt", "EC0405C5AEF93E771CD80E0DB180B88B", "3") +
           XmlRow(prefix + "sub\\empty.txt", "D41D8CD98F00B204E9800998ECF8427E", "0") +
           XmlRow(prefix + "sub\\deep\\big.bin", "58ECA3CCC6CBEC8A1F3404EEDB248686", "1048577");
  }

  testing::TempFolder temp;
  std::string pub;
};

TEST_F(CliScanTest, WritesTheXmlListToStdoutNamedFromTheParentOfTheLastSource) {
  CliRun run = RunTool({"scan", pub});
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.out, XmlList(Rows("pub\\")));
  EXPECT_EQ(ErrBeforeSummary(run.err), "");

  run = RunTool({"scan", "--root", pub, pub, "--jobs", "2"});
  EXPECT_EQ(run.out, XmlList(Rows("")));
}

TEST_F(CliScanTest, DropsDuplicateSourcesAsTheProcessingWindowDoes) {
  // The third source repeats the first in other letters and is skipped, so the root
  // comes from a.txt, the last source added.
  std::string sub = temp.Path("pub/sub");
  CliRun run = RunTool({"scan", sub, temp.Path("pub/a.txt"), temp.Path("pub/SUB")});
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.out, XmlList(XmlRow("sub\\empty.txt", "D41D8CD98F00B204E9800998ECF8427E", "0") +
                             XmlRow("sub\\deep\\big.bin", "58ECA3CCC6CBEC8A1F3404EEDB248686", "1048577") +
                             XmlRow("a.txt", "EC0405C5AEF93E771CD80E0DB180B88B", "3")));
}

TEST_F(CliScanTest, WritesTheOutputInTheFormatItsExtensionNames) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"out/list.xml", XmlList(Rows("pub\\"))},
      {"out/list.JSON",
       "{\r\n"
       "\t\"data\" : [{\r\n"
       "\t\t\t\"file_name\" : \"pub\\\\a.txt\",\r\n"
       "\t\t\t\"md5\"       : \"EC0405C5AEF93E771CD80E0DB180B88B\",\r\n"
       "\t\t\t\"size\"      : \"3\"\r\n"
       "\t\t},\r\n"
       "\t\t{\r\n"
       "\t\t\t\"file_name\" : \"pub\\\\sub\\\\empty.txt\",\r\n"
       "\t\t\t\"md5\"       : \"D41D8CD98F00B204E9800998ECF8427E\",\r\n"
       "\t\t\t\"size\"      : \"0\"\r\n"
       "\t\t},\r\n"
       "\t\t{\r\n"
       "\t\t\t\"file_name\" : \"pub\\\\sub\\\\deep\\\\big.bin\",\r\n"
       "\t\t\t\"md5\"       : \"58ECA3CCC6CBEC8A1F3404EEDB248686\",\r\n"
       "\t\t\t\"size\"      : \"1048577\"\r\n"
       "\t\t}\r\n"
       "\r\n"
       "\t]\r\n"
       "}"},
      {"out/list.csv",
       "\"pub\\a.txt\",\"EC0405C5AEF93E771CD80E0DB180B88B\",\"3\"\r\n"
       "\"pub\\sub\\empty.txt\",\"D41D8CD98F00B204E9800998ECF8427E\",\"0\"\r\n"
       "\"pub\\sub\\deep\\big.bin\",\"58ECA3CCC6CBEC8A1F3404EEDB248686\",\"1048577\""},
      {"out/list.txt", "pub\\a.txt=3\r\npub\\sub\\empty.txt=0\r\npub\\sub\\deep\\big.bin=1048577"},
  };
  temp.MakeFolder("out");
  for (const auto& c : cases) {
    std::string out = temp.Path(c.name);
    std::vector<std::string> args{"scan", pub, "-o", out};
    // A template shapes a text export only.
    if (out.ends_with(".txt")) args.insert(args.end(), {"--template", "[FILE_NAME]=[SIZE]"});
    CliRun run = RunTool(args);
    EXPECT_EQ(run.status, cli::kExitOk) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(ReadBytes(out), c.bytes) << c.name;
  }
}

// A file name is a value: placeholder text inside it is exported as it is.
TEST_F(CliScanTest, TextExportWritesPlaceholdersInNamesAsTheyAre) {
  temp.Write("brackets/a[SIZE].txt", "abc");
  temp.Write("brackets/b[md5][File_Name].bin", "");
  const std::string out = temp.Path("brackets.txt");
  CliRun run = RunTool({"scan", temp.Path("brackets"), "--root", temp.Path("brackets"), "-o", out, "--template",
                        "[FILE_NAME] [SIZE]"});
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(ReadBytes(out), "a[SIZE].txt 3\r\nb[md5][File_Name].bin 0");
}

// The temporary file written beside a list must fit the file system's name limit too.
TEST_F(CliScanTest, WritesAListWhoseNameIsNearTheNameLimit) {
  for (size_t length : {size_t{244}, size_t{255}}) {
    const std::string out = temp.Path(std::string(length - 4, 'n') + ".xml");
    CliRun run = RunTool({"scan", pub, "--root", pub, "-o", out});
    EXPECT_EQ(run.status, cli::kExitOk) << length << ": " << run.err;
    EXPECT_EQ(ReadBytes(out), XmlList(Rows(""))) << length;
  }
}

TEST_F(CliScanTest, RefusesOutputsItCannotWriteAndLeavesNoFile) {
  std::string unknown = temp.Path("list.dat");
  CliRun run = RunTool({"scan", pub, "-o", unknown});
  EXPECT_EQ(run.status, cli::kExitUsage);
  EXPECT_EQ(run.err, "tarvelo-cli scan: cannot write " + unknown +
                         ": unknown list format; the name must end in .xml, .json, .csv or .txt\n");
  EXPECT_FALSE(PathExists(unknown));

  std::string unreachable = temp.Path("no/such/folder/list.xml");
  run = RunTool({"scan", pub, "-o", unreachable});
  EXPECT_EQ(run.status, cli::kExitUsage);
  EXPECT_EQ(run.err.rfind("tarvelo-cli scan: cannot write " + unreachable + ": ", 0), 0u) << run.err;
  EXPECT_FALSE(PathExists(unreachable));
}

TEST_F(CliScanTest, TheOutputFileIsNeverPartOfItsOwnList) {
  std::string out = temp.Path("pub/sub/list.xml");
  ASSERT_EQ(RunTool({"scan", pub, "-o", out}).status, cli::kExitOk);
  std::string first = ReadBytes(out);
  EXPECT_EQ(first, XmlList(Rows("pub\\")));
  // Now the file exists inside the scanned folder, also under another spelling.
  ASSERT_EQ(RunTool({"scan", pub, "-o", out}).status, cli::kExitOk);
  EXPECT_EQ(ReadBytes(out), first);
  ASSERT_EQ(RunTool({"scan", pub, "-o", temp.Path("pub/sub/deep/../list.xml")}).status, cli::kExitOk);
  EXPECT_EQ(ReadBytes(out), first);
  // Another file of the same name elsewhere in the tree is listed as usual.
  temp.Write("pub/list.xml", "x");
  ASSERT_EQ(RunTool({"scan", pub, "-o", out}).status, cli::kExitOk);
  EXPECT_NE(ReadBytes(out).find("FileName=\"pub\\list.xml\""), std::string::npos);
}

TEST_F(CliScanTest, ExcludePatternsLeaveFilesAndFoldersOut) {
  const struct {
    std::vector<std::string> patterns;
    std::string rows;
  } cases[] = {
      {{"*.BIN"}, XmlRow("a.txt", "EC0405C5AEF93E771CD80E0DB180B88B", "3") +
                      XmlRow("sub\\empty.txt", "D41D8CD98F00B204E9800998ECF8427E", "0")},
      {{"sub\\*"}, XmlRow("a.txt", "EC0405C5AEF93E771CD80E0DB180B88B", "3")},
      {{"sub"}, XmlRow("a.txt", "EC0405C5AEF93E771CD80E0DB180B88B", "3")},
      {{"?.txt", "sub/deep/*"}, XmlRow("sub\\empty.txt", "D41D8CD98F00B204E9800998ECF8427E", "0")},
      {{"nothing*"}, Rows("")},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"scan", pub, "--root", pub};
    for (const std::string& pattern : c.patterns) {
      args.push_back("--exclude");
      args.push_back(pattern);
    }
    EXPECT_EQ(RunTool(args).out, XmlList(c.rows)) << c.patterns[0];
  }
}

std::string PatternBytes(size_t count, uint32_t seed) {
  std::string bytes(count, '\0');
  for (char& c : bytes) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return bytes;
}

TEST_F(CliScanTest, OneAndFourJobsGiveTheSameBytes) {
  temp.Write("pub/large/several-mib.bin", PatternBytes(6 * 1048576 + 333, 11));
  for (int i = 0; i < 60; ++i) temp.Write("pub/many/" + std::to_string(i) + ".dat", PatternBytes(500 + 211 * i, i));
  temp.Write("pub/zz/other.bin", PatternBytes(3 * 1048576, 5));
  for (const char* extension : {"xml", "json"}) {
    std::string one = temp.Path(std::string("one.") + extension);
    std::string four = temp.Path(std::string("four.") + extension);
    ASSERT_EQ(RunTool({"scan", pub, "--jobs", "1", "-o", one}).status, cli::kExitOk);
    ASSERT_EQ(RunTool({"scan", pub, "--jobs", "4", "-o", four}).status, cli::kExitOk);
    EXPECT_EQ(ReadBytes(one), ReadBytes(four)) << extension;
    EXPECT_NE(ReadBytes(one).find("several-mib.bin"), std::string::npos);
  }
}

TEST_F(CliScanTest, ProgressIsDrawnOnlyOnATerminalAndNotWhenQuiet) {
  EXPECT_EQ(ErrBeforeSummary(RunTool({"scan", pub}, false).err), "");
  EXPECT_EQ(RunTool({"scan", pub, "--quiet"}, true).err, "");
  CliRun run = RunTool({"scan", pub}, true);
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_NE(run.err.find("\r3/3 files"), std::string::npos) << run.err;
  EXPECT_EQ(ErrBeforeSummary(run.err).find('\n'), std::string::npos);  // redrawn in place, never scrolled
  EXPECT_EQ(run.out, XmlList(Rows("pub\\")));
}

TEST(CliProgressLine, ShowsFilesBytesRateAndTimeLeft) {
  EXPECT_EQ(cli::FormatProgressLine({3, 10, 5000000, 10000000}, 1.0),
            "3/10 files, 5.0 MB of 10.0 MB, 5.0 MB/s, 0:01 left");
  EXPECT_EQ(cli::FormatProgressLine({0, 200, 0, 2147483648}, 0.0), "0/200 files, 0.0 MB of 2.15 GB");
  EXPECT_EQ(cli::FormatProgressLine({1, 2, 1000000, 7201000000}, 2.0),
            "1/2 files, 1.0 MB of 7.20 GB, 0.5 MB/s, 4:00:00 left");
  EXPECT_EQ(cli::FormatProgressLine({.done = 12000, .walking = true}, 0.0), "12000 files found");
}

TEST_F(CliScanTest, UsageErrorsExitWithTwo) {
  const std::vector<std::string> cases[] = {
      {"scan"},
      {"scan", "--quiet"},
      {"scan", pub, "--jobs"},
      {"scan", pub, "--jobs", "0"},
      {"scan", pub, "--jobs", "x"},
      {"scan", pub, "--jobs", "257"},
      {"scan", pub, "-o"},
      {"scan", pub, "--exclude"},
      {"scan", pub, "--bogus"},
  };
  for (const auto& args : cases) {
    CliRun run = RunTool(args);
    EXPECT_EQ(run.status, cli::kExitUsage) << args.back();
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
  }
}

// A mistyped source must not pass for a tree without those files.
TEST_F(CliScanTest, AMissingSourceStopsTheScanBeforeAnyList) {
  std::string missing = temp.Path("gone");
  std::string out = temp.Path("list.xml");
  CliRun run = RunTool({"scan", pub, missing, "--root", pub, "-o", out});
  EXPECT_EQ(run.status, cli::kExitUsage);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("tarvelo-cli scan: cannot open " + missing + ": ", 0), 0u) << run.err;
  EXPECT_FALSE(PathExists(out));
}

#ifndef _WIN32
// Pipes, sockets and devices, directly or through a link, are skipped; a link that
// leads nowhere is an unreadable file with its row. Run in a child with an alarm: a
// read of the pipe or of /dev/zero would never end.
TEST(CliScanSpecialFiles, AreSkippedAndUnreadableFilesReported) {
  testing::TempFolder temp;
  temp.Write("pub/a.txt", "abc");
  ASSERT_NE(temp.MakeFifo("pub/fifo"), "");
  ASSERT_NE(temp.MakeSocket("pub/sock"), "");
  ASSERT_NE(temp.MakeLink("pub/zero", "/dev/zero"), "");
  ASSERT_NE(temp.MakeLink("pub/dangling", temp.Path("pub/nowhere")), "");
  ASSERT_NE(temp.MakeLink("pub/link-to-a", temp.Path("pub/a.txt")), "");
  temp.Write("pub/sub/b.txt", "abc");
  ASSERT_NE(temp.MakeLink("pub/sub/pipe-link", temp.Path("pub/fifo")), "");
  const std::string pub = temp.Path("pub");

  const std::string list = XmlList(XmlRow("a.txt", "EC0405C5AEF93E771CD80E0DB180B88B", "3") +
                                   XmlRow("dangling", "", "0") +
                                   XmlRow("link-to-a", "EC0405C5AEF93E771CD80E0DB180B88B", "3") +
                                   XmlRow("sub\\b.txt", "EC0405C5AEF93E771CD80E0DB180B88B", "3"));
  const std::string err =
      "skipped fifo (not a regular file)\n"
      "skipped sock (not a regular file)\n"
      "skipped zero (not a regular file)\n"
      "skipped sub\\pipe-link (not a regular file)\n"
      "unreadable dangling\n";
  for (const char* jobs : {"1", "3"}) {
    CliRun run = testing::RunToolInChild({"scan", pub, "--root", pub, "--jobs", jobs});
    EXPECT_EQ(run.status, cli::kExitFailure) << run.err;
    EXPECT_EQ(ErrBeforeSummary(run.err), err);
    EXPECT_EQ(run.out, list);

    run = testing::RunToolInChild({"scan", pub, "--root", pub, "--jobs", jobs, "--allow-unreadable"});
    EXPECT_EQ(run.status, cli::kExitOk) << run.err;
    EXPECT_EQ(ErrBeforeSummary(run.err), err);
    EXPECT_EQ(run.out, list);
  }

  // Named directly, a pipe is skipped the same way.
  CliRun run = testing::RunToolInChild({"scan", temp.Path("pub/fifo"), "--root", pub});
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(ErrBeforeSummary(run.err), "skipped fifo (not a regular file)\ntarvelo-cli scan: no files listed\n");
  EXPECT_EQ(run.out, "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<UpdateList/>");
}

// Files a Linux tree may hold but no Windows client can: their rows stay, since the list
// is what the tree holds, but each is named and the scan fails unless told otherwise.
// Ф and ф are two files here and one on a client.
TEST(CliScanNamesWindowsRefuses, AreListedNamedAndFailTheScan) {
  testing::TempFolder temp;
  const char* names[] = {"CON.txt", "a:b", "a|b", "ok.txt", "\xD0\xA4.dll", "\xD1\x84.dll"};
  for (const char* name : names) temp.Write(std::string("pub/") + name, "abc");
  const std::string pub = temp.Path("pub");
  // In walk order; the list's bytes are GBK.
  std::string rows;
  for (const char* name : {"a:b", "a|b", "CON.txt", "ok.txt", "\xA7\xB6.dll", "\xA7\xE6.dll"}) {
    rows += XmlRow(name, "EC0405C5AEF93E771CD80E0DB180B88B", "3");
  }
  const std::string err = "unsafe a:b\nunsafe a|b\nunsafe CON.txt\nduplicate \xD1\x84.dll\n";

  CliRun run = RunTool({"scan", pub, "--root", pub});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(ErrBeforeSummary(run.err), err);
  EXPECT_EQ(run.out, XmlList(rows));

  run = RunTool({"scan", pub, "--root", pub, "--allow-unsafe"});
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(ErrBeforeSummary(run.err), err);
  EXPECT_EQ(run.out, XmlList(rows));

  // Unsafe names alone, without duplicates, are enough.
  std::filesystem::remove(testing::PathFromUtf8(temp.Path("pub/\xD1\x84.dll")));
  std::filesystem::remove(testing::PathFromUtf8(temp.Path("pub/a:b")));
  std::filesystem::remove(testing::PathFromUtf8(temp.Path("pub/CON.txt")));
  run = RunTool({"scan", pub, "--root", pub});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(ErrBeforeSummary(run.err), "unsafe a|b\n");
}

// Also when the list is written to a file: the list as the tool would write it, and 1.
TEST(CliScanUnreadable, StillWritesTheListAndExitsWithOne) {
  testing::TempFolder temp;
  temp.Write("pub/a.txt", "abc");
  ASSERT_NE(temp.MakeLink("pub/gone", temp.Path("pub/nowhere")), "");
  const std::string out = temp.Path("list.csv");
  CliRun run = RunTool({"scan", temp.Path("pub"), "-o", out});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(ErrBeforeSummary(run.err), "unreadable pub\\gone\n");
  EXPECT_EQ(ReadBytes(out), "\"pub\\a.txt\",\"EC0405C5AEF93E771CD80E0DB180B88B\",\"3\"\r\n\"pub\\gone\",\"\",\"0\"");
}

// A folder that cannot be listed has no row to show for it, so the scan names it, in
// walk order, and fails as it does for an unreadable file. Root reads any folder, so
// the scan runs as an ordinary user.
TEST(CliScanUnreadable, FoldersThatCannotBeListedAreNamedAndFail) {
  testing::TempFolder temp;
  temp.Write("pub/a.txt", "abc");
  temp.Write("pub/locked/x.txt", "abc");
  temp.Write("pub/sub/b.txt", "abc");
  temp.Write("pub/sub/shut/y.txt", "abc");
  ASSERT_NE(temp.MakeLink("pub/sub/gone", temp.Path("pub/nowhere")), "");
  const std::string pub = temp.Path("pub");
  testing::LockedFolder locked(temp.Path("pub/locked"));
  testing::LockedFolder shut(temp.Path("pub/sub/shut"));
  ASSERT_TRUE(locked.locked() && shut.locked());
  testing::ScopedOrdinaryUser user(pub);
  if (!user.failure().empty()) GTEST_SKIP() << user.failure();

  const std::string list = XmlList(XmlRow("a.txt", "EC0405C5AEF93E771CD80E0DB180B88B", "3") +
                                   XmlRow("sub\\b.txt", "EC0405C5AEF93E771CD80E0DB180B88B", "3") +
                                   XmlRow("sub\\gone", "", "0"));
  const std::string err = "unreadable locked\\\nunreadable sub\\shut\\\nunreadable sub\\gone\n";
  for (const char* jobs : {"1", "3"}) {
    CliRun run = RunTool({"scan", pub, "--root", pub, "--jobs", jobs});
    EXPECT_EQ(run.status, cli::kExitFailure);
    EXPECT_EQ(ErrBeforeSummary(run.err), err);
    EXPECT_EQ(run.out, list);

    run = RunTool({"scan", pub, "--root", pub, "--jobs", jobs, "--allow-unreadable"});
    EXPECT_EQ(run.status, cli::kExitOk);
    EXPECT_EQ(ErrBeforeSummary(run.err), err);
    EXPECT_EQ(run.out, list);
  }

  // Named as a source, such a folder is named the same way.
  CliRun run = RunTool({"scan", temp.Path("pub/locked"), "--root", pub});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(ErrBeforeSummary(run.err), "unreadable locked\\\ntarvelo-cli scan: no files listed\n");
  EXPECT_EQ(run.out, "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<UpdateList/>");
}
#endif

TEST_F(CliScanTest, ASourceOutsideTheRootIsRefused) {
  temp.Write("elsewhere/x.txt", "abc");
  const std::string elsewhere = temp.Path("elsewhere");
  const std::vector<std::string> cases[] = {
      {"scan", pub, elsewhere, "--root", pub},
      {"scan", temp.Path("elsewhere/x.txt"), "--root", pub},
      {"scan", pub, "--root", temp.Path("pub/sub")},
      {"scan", pub, "--root", ""},
      // Without --root the root is the last source's parent, which pub is not in.
      {"scan", pub, temp.Path("elsewhere/x.txt")},
  };
  for (const auto& args : cases) {
    CliRun run = RunTool(args);
    EXPECT_EQ(run.status, cli::kExitUsage) << args[2];
    EXPECT_EQ(run.out, "") << args[2];
    EXPECT_NE(run.err.find("is not inside the root"), std::string::npos) << run.err;
  }
  // The root itself, a folder inside it and a file inside it are all fine; their files
  // are listed twice, which scan names as check would.
  CliRun run = RunTool({"scan", pub, temp.Path("pub/sub"), temp.Path("pub/a.txt"), "--root", pub});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.out, XmlList(Rows("") + XmlRow("sub\\empty.txt", "D41D8CD98F00B204E9800998ECF8427E", "0") +
                             XmlRow("sub\\deep\\big.bin", "58ECA3CCC6CBEC8A1F3404EEDB248686", "1048577") +
                             XmlRow("a.txt", "EC0405C5AEF93E771CD80E0DB180B88B", "3")));
  EXPECT_EQ(ErrBeforeSummary(run.err), "duplicate sub\\empty.txt\nduplicate sub\\deep\\big.bin\nduplicate a.txt\n");
  EXPECT_EQ(RunTool({"scan", pub, temp.Path("pub/sub"), temp.Path("pub/a.txt"), "--root", pub, "--allow-unsafe"}).status,
            cli::kExitOk);
}

// Each folder's files, then its folders, each in NTFS's order, on every platform and
// file system: letter case folded to upper case (so '_' comes after the letters), letters
// beyond ASCII folded too, ties by bytes. Paths typed with '/' are read as Windows
// reads them. The list's names are GBK: Ф A7E6, Я A7C1, 中 D6D0.
TEST(CliScanOrder, IsNtfsOrderOnEveryPlatformWhateverTheSeparatorsTyped) {
  testing::TempFolder temp;
  for (const char* name : {"pub/b.txt", "pub/_x", "pub/Z/y.txt", "pub/\xD0\xAF.txt", "pub/a/Q.txt", "pub/A.txt",
                           "pub/\xE4\xB8\xAD.txt", "pub/a/p.txt", "pub/\xD1\x84.txt"}) {
    temp.Write(name, "");
  }
  const std::string empty = "D41D8CD98F00B204E9800998ECF8427E";
  const std::string expected =
      XmlList(XmlRow("pub\\A.txt", empty, "0") + XmlRow("pub\\b.txt", empty, "0") + XmlRow("pub\\_x", empty, "0") +
              XmlRow("pub\\\xA7\xE6.txt", empty, "0") + XmlRow("pub\\\xA7\xC1.txt", empty, "0") +
              XmlRow("pub\\\xD6\xD0.txt", empty, "0") + XmlRow("pub\\a\\p.txt", empty, "0") +
              XmlRow("pub\\a\\Q.txt", empty, "0") + XmlRow("pub\\Z\\y.txt", empty, "0"));
  auto typed = [](std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  };
  CliRun run = RunTool({"scan", typed(temp.Path("pub"))});
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(run.out, expected);

  temp.MakeFolder("out");
  const std::string out = temp.Path("out/list.xml");
  run = RunTool({"scan", typed(temp.Path("pub")), "--root", typed(temp.Path()), "-o", typed(out), "--jobs", "3"});
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(ReadBytes(out), expected);

  const std::string here = GetCurrentFolder();
  SetCurrentFolder(temp.Path());
  run = RunTool({"scan", "pub/a"});
  SetCurrentFolder(here);
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(run.out, XmlList(XmlRow("a\\p.txt", empty, "0") + XmlRow("a\\Q.txt", empty, "0")));
}

// A relative source names itself: its path as given is already the name a client joins.
TEST_F(CliScanTest, RelativeSourcesUnderTheCurrentFolderNeedNoRoot) {
  const std::string here = GetCurrentFolder();
  SetCurrentFolder(temp.Path());
  CliRun plain = RunTool({"scan", "pub"});
  CliRun dot = RunTool({"scan", "pub", "--root", "."});
  SetCurrentFolder(temp.MakeFolder("other"));
  CliRun up = RunTool({"scan", std::string("..") + kPathSeparator + "pub", "--root", "."});
  SetCurrentFolder(here);
  EXPECT_EQ(plain.status, cli::kExitOk) << plain.err;
  EXPECT_EQ(plain.out, XmlList(Rows("pub\\")));
  EXPECT_EQ(dot.status, cli::kExitOk) << dot.err;
  EXPECT_EQ(dot.out, XmlList(Rows("pub\\")));
  EXPECT_EQ(up.status, cli::kExitUsage) << up.err;
}

}  // namespace
}  // namespace tarvelo
