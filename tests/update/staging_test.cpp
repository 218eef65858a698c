#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "digest/feature_digest.h"
#include "tests/feature_digest_cases.h"
#include "tests/test_files.h"
#include "update/durable_files.h"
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
  for (const testing::FeatureDigestCase& c : testing::kFeatureDigestCases) {
    TempFolder temp;
    ContainChangesIn(temp.Path());
    const std::string bytes = testing::FeatureDigestCaseBytes(c);
    const std::string from = temp.Write("release/file.bin", bytes);
    const std::string staged = temp.Path("staged");
    int64_t copied = 0;
    const auto failure = StageFile(from, staged, RowFor(c.digests[0], static_cast<int64_t>(c.length)), copied);
    EXPECT_FALSE(failure) << c.name;
    EXPECT_EQ(copied, static_cast<int64_t>(c.length)) << c.name;
    EXPECT_EQ(testing::ReadBytes(staged), bytes) << c.name;
  }
}

TEST(UpdateStaging, RefusesACopyWithOneByteChangedInALaterBlock) {
  TempFolder temp;
  ContainChangesIn(temp.Path());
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
