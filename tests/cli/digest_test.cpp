/*
 * Runs the digest command on small files and checks the line it prints for each: digest, size in
 * bytes and path. A file that cannot be read costs exit status 1 and a message while the others
 * are still printed, whereas wrong arguments give 2. The help and version options are checked here
 * too.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"
#include "tests/cli_run.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::RunTool;

// The digest of the empty file is the MD5 of no bytes, but that of abc is not the plain MD5 of
// those three bytes. A common MD5 tool therefore cannot recompute the expected values here.
TEST(CliDigest, PrintsDigestSizeAndPathPerFile) {
  testing::TempFolder folder;
  std::string abc = folder.Write("abc.txt", "abc");
  std::string empty = folder.Write("empty", "");
  CliRun run = RunTool({"digest", abc, empty});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "EC0405C5AEF93E771CD80E0DB180B88B 3 " + abc + "\nD41D8CD98F00B204E9800998ECF8427E 0 " + empty + "\n");
  EXPECT_EQ(run.err, "");
}

TEST(CliDigest, UnreadableFileIsReportedAndTheOthersStillPrinted) {
  testing::TempFolder folder;
  std::string abc = folder.Write("abc.txt", "abc");
  std::string missing = folder.Path("missing");
  // The missing file comes first, so the run must carry on after a failure to print abc.
  CliRun run = RunTool({"digest", missing, abc});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(missing), std::string::npos);
  EXPECT_EQ(run.out, "EC0405C5AEF93E771CD80E0DB180B88B 3 " + abc + "\n");
}

#ifndef _WIN32
// Run in a child with an alarm: a read of the pipe or of /dev/zero would never end.
TEST(CliDigest, PipesSocketsAndDevicesAreUnreadable) {
  testing::TempFolder folder;
  std::string abc = folder.Write("abc.txt", "abc");
  // The link is judged by what it points to, but the message names the link's own path.
  const std::string special[] = {folder.MakeFifo("fifo"), folder.MakeSocket("sock"),
                                 folder.MakeLink("zero", "/dev/zero"), "/dev/null"};
  std::string expectedErr;
  // With two jobs the messages must still come in the order of the arguments, since expectedErr is
  // compared as a whole.
  std::vector<std::string> args = {"digest", "--jobs", "2"};
  for (const std::string& path : special) {
    // Stops before an empty path can become an argument.
    ASSERT_NE(path, "");
    args.push_back(path);
    expectedErr += "tarvelo-cli digest: cannot open " + path + ": it is a device, a pipe or a socket, not a regular file\n";
  }
  args.push_back(abc);
  CliRun run = testing::RunToolInChild(args);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, expectedErr);
  EXPECT_EQ(run.out, "EC0405C5AEF93E771CD80E0DB180B88B 3 " + abc + "\n");
}
#endif

TEST(CliDigest, BlockSizeChangesTheDigestOfLargeFiles) {
  testing::TempFolder folder;
  // 2097152 bytes are 2 * 1024 * 1024: one full block of 2 MiB, or two of 1 MiB. The same content
  // gives two digests, so digests compare only when made with the same block size. The option is
  // accepted before and after the path.
  std::string big = folder.WriteRepeated("big", 'a', 2097152);
  EXPECT_EQ(RunTool({"digest", big, "--block-mib", "2"}).out,
            "E203A0B2EC60ABFA3EE06171FC18E64E 2097152 " + big + "\n");
  EXPECT_EQ(RunTool({"digest", "--block-mib", "1", big}).out,
            "0CA708F81B0461462011B9D39E1D4837 2097152 " + big + "\n");
}

TEST(CliDigest, UsageErrorsExitWithTwo) {
  // The value is missing, zero, too large or not a whole number. The test never creates x, yet the
  // status is 2 and not the 1 of an unreadable file.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"digest"},
      {"digest", "x", "--block-mib"},
      {"digest", "x", "--block-mib", "0"},
      {"digest", "x", "--block-mib", "2048"},
      {"digest", "x", "--block-mib", "1.5"},
      {"digest", "--bogus", "x"},
      {"no-such-command"},
  };
  for (const auto& args : cases) {
    CliRun run = RunTool(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(run.err.empty());
  }
}

TEST(Cli, HelpAndVersion) {
  CliRun help = RunTool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("digest"), std::string::npos);
  CliRun version = RunTool({"--version"});
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 can match at the very start alone, so this tests a prefix and leaves the
  // version itself open.
  EXPECT_EQ(version.out.rfind("tarvelo-cli ", 0), 0u);
}

}  // namespace
}  // namespace tarvelo
