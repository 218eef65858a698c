#include <gtest/gtest.h>

#include "scan/feature_digest.h"
#include "scan/parallel_digest.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

// Bytes that differ from block to block, so that blocks joined out of order show.
std::string PatternBytes(size_t count, uint32_t seed) {
  std::string bytes(count, '\0');
  uint32_t state = seed;
  for (char& c : bytes) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

class ParallelDigestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    paths = {
        temp.Write("empty", ""),
        temp.Write("abc", "abc"),
        temp.WriteRepeated("one-block", '\0', 1048576),
        temp.WriteRepeated("one-block-and-a-byte", '\0', 1048577),
        temp.Write("several-blocks", PatternBytes(5 * 1048576 + 12345, 7)),
        temp.Path("missing"),
        temp.MakeFolder("folder"),
        temp.WriteRepeated("two-blocks-of-a", 'a', 2097152),
    };
    for (int i = 0; i < 40; ++i) {
      paths.push_back(temp.Write("small/" + std::to_string(i), PatternBytes(1000 + 97 * i, i)));
    }
  }

  testing::TempFolder temp;
  std::vector<std::string> paths;
};

TEST_F(ParallelDigestTest, EveryThreadCountGivesTheSingleFileDigestsInOrder) {
  std::vector<FileDigest> expected;
  for (const std::string& path : paths) {
    int64_t size = 0;
    std::string digest = ComputeFeatureDigest(path, std::nullopt, &size);
    expected.push_back(FileDigest{digest, digest.empty() ? 0 : size});
  }
  // Values worked out by hand for the block rule.
  EXPECT_EQ(expected[3].digest, "58ECA3CCC6CBEC8A1F3404EEDB248686");
  EXPECT_EQ(expected[7].digest, "0CA708F81B0461462011B9D39E1D4837");

  for (int jobs : {1, 2, 4, 7}) {
    std::vector<FileDigest> got = DigestFiles(paths, jobs);
    ASSERT_EQ(got.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
      EXPECT_EQ(got[i].digest, expected[i].digest) << "jobs " << jobs << ", " << paths[i];
      EXPECT_EQ(got[i].size, expected[i].size) << "jobs " << jobs << ", " << paths[i];
    }
  }
}

TEST_F(ParallelDigestTest, UnopenableFilesGiveAnEmptyDigestAndSizeZero) {
  std::vector<FileDigest> got = DigestFiles({temp.Path("missing"), temp.MakeFolder("folder"), ""}, 3);
  for (const FileDigest& digest : got) {
    EXPECT_EQ(digest.digest, "");
    EXPECT_EQ(digest.size, 0);
  }
}

TEST_F(ParallelDigestTest, OtherBlockLengthsAreHashedFileByFile) {
  for (int jobs : {1, 3}) {
    std::vector<FileDigest> got = DigestFiles({paths[7], paths[1]}, jobs, nullptr, 2);
    EXPECT_EQ(got[0].digest, "E203A0B2EC60ABFA3EE06171FC18E64E");
    EXPECT_EQ(got[0].size, 2097152);
    EXPECT_EQ(got[1].digest, "EC0405C5AEF93E771CD80E0DB180B88B");
  }
  EXPECT_EQ(DigestFiles({paths[1]}, 2, nullptr, 0)[0].digest, "");
}

TEST_F(ParallelDigestTest, ProgressNeverRunsAheadOfTheWork) {
  int64_t total = 0;
  for (const FileDigest& digest : DigestFiles(paths, 1)) total += digest.size;
  for (int jobs : {1, 3}) {
    DigestProgress last;
    bool monotonic = true;
    DigestFiles(paths, jobs, [&](const DigestProgress& now) {
      monotonic = monotonic && now.filesDone >= last.filesDone && now.bytesDone >= last.bytesDone;
      last = now;
    });
    EXPECT_TRUE(monotonic);
    EXPECT_LE(last.filesDone, paths.size());
    EXPECT_LE(last.bytesDone, total);
  }
}

}  // namespace
}  // namespace tarvelo
