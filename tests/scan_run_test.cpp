// The one scan as both front ends run it: the tool's processing run and tarvelo-cli scan
// make the same list of a tree.
#include "scan/scan_run.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <optional>
#include <string>

#include "cli/cli.h"
#include "listfile/xml_list.h"
#include "scan/processing_run.h"
#include "tests/cli_run.h"
#include "tests/fake_ui_port.h"
#include "tests/ordinary_user.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

#ifndef _WIN32
// A pipe, a file the user may not read and folders within folders: the tool's rows,
// saved with the list's writer, are the CLI's list byte for byte, each on one thread
// and on several.
TEST(ScanFrontEnds, TheToolAndTheCliListATreeByteForByteAlike) {
  testing::TempFolder temp;
  temp.Write("pub/a.txt", "abc");
  temp.WriteRepeated("pub/sub/deep/big.bin", 'b', 3 * 1048576 + 17);
  temp.Write("pub/sub/deep/x.txt", "x");
  temp.Write("pub/sub/z.txt", "");
  ASSERT_NE(temp.MakeFifo("pub/sub/pipe"), "");
  const std::string locked = temp.Write("pub/sub/locked.bin", "secret");
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  const std::string pub = temp.Path("pub");
  testing::ScopedOrdinaryUser user(pub);
  if (!user.failure().empty()) GTEST_SKIP() << user.failure();

  for (const char* jobs : {"1", "3"}) {
    testing::CliRun cli = testing::RunTool({"scan", pub, "--root", pub, "--jobs", jobs, "--allow-unreadable"});
    ASSERT_EQ(cli.status, cli::kExitOk) << cli.err;
    ASSERT_NE(cli.out.find("locked.bin\" MD5=\"\" Size=\"0\""), std::string::npos) << cli.out;

    AppState state;
    testing::FakeUiPort port;
    ProcessSources(state, port, {pub}, pub, std::stoi(jobs));
    const std::optional<std::string> tool = FormatXmlList(state.entries);
    ASSERT_TRUE(tool);
    EXPECT_EQ(*tool, cli.out) << "jobs " << jobs;
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_NE(port.messages[0].text.find("sub\\pipe"), std::string::npos) << port.messages[0].text;
    EXPECT_NE(port.messages[0].text.find("sub\\locked.bin"), std::string::npos) << port.messages[0].text;
  }
}
#endif

}  // namespace
}  // namespace tarvelo
