// Files of 2 GiB and more, whose sizes no 32-bit quantity holds: the tool's row and
// tarvelo-cli digest agree with each other and with digests worked out elsewhere.
// Sparse files cost no disk, but every byte is still read and hashed, so these tests
// run as their own ctest entry.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/text.h"
#include "app/processing/processing_run.h"
#include "tests/cli_run.h"
#include "tests/fake_ui_port.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

constexpr int64_t kGibibyte = 1073741824;

TEST(LargeFiles, TheToolsRowAndTheCliDigestAgreeOnDigestAndSize) {
  // Zero bytes throughout: each one-MiB block has the MD5 b6d81b360a5672d80c27430f39153e2c,
  // and the digests are the upper-cased MD5 of that text 3072 and 5120 times, from
  // Python's hashlib.
  const struct {
    const char* name;
    int64_t size;
    const char* digest;
    const char* sizeText;
  } files[] = {
      {"3gib.bin", 3 * kGibibyte, "816FFA188D2C605F36D27C15671A4AF3", "3.00 GB"},
      {"5gib.bin", 5 * kGibibyte, "AEFF93F50C13F4EDBBBE1FB56C03741B", "5.00 GB"},
  };
  testing::TempFolder temp;
  std::vector<std::string> args = {"digest", "--jobs", "2"};
  std::string expectedOut;
  for (const auto& file : files) {
    const std::string path = temp.Write(std::string("pub/") + file.name, "");
    std::error_code error;
    std::filesystem::resize_file(testing::PathFromUtf8(path), static_cast<uintmax_t>(file.size), error);
    ASSERT_FALSE(error) << error.message();
    args.push_back(path);
    expectedOut += std::string(file.digest) + " " + FormatInteger(file.size) + " " + path + "\n";
  }

  AppState state;
  testing::FakeUiPort port;
  ProcessSources(state, port, {temp.Path("pub")}, temp.Path("pub"));
  ASSERT_EQ(state.entries.RowCount(), 2);
  for (size_t i = 0; i < 2; ++i) {
    const FileEntry& row = state.entries.Rows()[i];
    EXPECT_EQ(row.FileName, files[i].name);
    EXPECT_EQ(row.MD5, files[i].digest) << files[i].name;
    EXPECT_EQ(row.Size, files[i].size) << files[i].name;
    EXPECT_EQ(row.SizeText, files[i].sizeText) << files[i].name;
  }

  testing::CliRun run = testing::RunTool(args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expectedOut);
}

// A 32-bit build cannot hold such a list in memory: it is refused before a byte is read,
// not read until the address space runs out (its size would also wrap in size_t).
TEST(LargeFiles, AListLargerThanTheAddressSpaceIsRefusedUnread) {
  if (sizeof(size_t) > 4) GTEST_SKIP() << "a 64-bit build's address space holds a list of 5 GiB";
  testing::TempFolder temp;
  const std::string path = temp.Write("huge.xml", "");
  std::error_code error;
  std::filesystem::resize_file(testing::PathFromUtf8(path), static_cast<uintmax_t>(5 * kGibibyte), error);
  ASSERT_FALSE(error) << error.message();
  testing::CliRun run = testing::RunTool({"show", path});
  EXPECT_EQ(run.status, cli::kExitUsage) << run.err;
  EXPECT_EQ(run.err, "tarvelo-cli show: cannot read " + path + ": too large to hold in memory\n");
}

}  // namespace
}  // namespace tarvelo
