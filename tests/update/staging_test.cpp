#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "digest/feature_digest.h"
#include "tests/test_files.h"
#include "update/staging.h"

namespace tarvelo {
namespace {

using testing::TempFolder;

// Bytes that differ from block to block, so a block hashed in the wrong place shows.
std::string Varied(size_t length) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 131 + i / 1048576) & 0xFF);
  return bytes;
}

FileEntry RowFor(const std::string& digest, int64_t size) {
  FileEntry row;
  row.FileName = "file.bin";
  row.MD5 = digest;
  row.Size = size;
  return row;
}

// A copy reads several blocks at once and hashes them side by side; the digest it checks
// must be the list's for every length, whole blocks or not, more blocks than one read.
TEST(UpdateStaging, CopiesPassTheirRowsWhateverTheirLength) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string digest;  // empty: the scan's digest of the same file
  };
  const Case cases[] = {
      {"two whole blocks of a", std::string(2097152, 'a'), "0CA708F81B0461462011B9D39E1D4837"},
      {"a block and one zero byte", std::string(1048577, '\0'), "58ECA3CCC6CBEC8A1F3404EEDB248686"},
      {"three bytes", "abc", "EC0405C5AEF93E771CD80E0DB180B88B"},
      {"empty", "", "D41D8CD98F00B204E9800998ECF8427E"},
      {"nine blocks and five bytes", Varied(9 * 1048576 + 5), ""},
      {"seventeen whole blocks", Varied(17 * 1048576), ""},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    const std::string from = temp.Write("release/file.bin", c.bytes);
    const std::string digest = c.digest.empty() ? ComputeFeatureDigest(from) : c.digest;
    const std::string staged = temp.Path("staged");
    int64_t copied = 0;
    const auto failure = StageFile(from, staged, RowFor(digest, static_cast<int64_t>(c.bytes.size())), copied);
    EXPECT_FALSE(failure) << c.what;
    EXPECT_EQ(copied, static_cast<int64_t>(c.bytes.size())) << c.what;
    EXPECT_EQ(testing::ReadBytes(staged), c.bytes) << c.what;
  }
}

TEST(UpdateStaging, RefusesACopyWithOneByteChangedInALaterBlock) {
  TempFolder temp;
  std::string bytes = Varied(9 * 1048576 + 5);
  const std::string listed = ComputeFeatureDigest(temp.Write("listed.bin", bytes));
  bytes[5 * 1048576 + 17] ^= 1;
  const std::string from = temp.Write("release/file.bin", bytes);
  const std::string staged = temp.Path("staged");
  int64_t copied = 0;
  const auto failure = StageFile(from, staged, RowFor(listed, static_cast<int64_t>(bytes.size())), copied);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->problem, StageProblem::Mismatch);
  EXPECT_FALSE(std::filesystem::exists(testing::PathFromUtf8(staged)));
}

}  // namespace
}  // namespace tarvelo
