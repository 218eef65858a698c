#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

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
  ASSERT_EQ(got.size(), 3u);
  for (const FileDigest& digest : got) {
    EXPECT_EQ(digest.digest, "");
    EXPECT_EQ(digest.size, 0);
  }
}

TEST_F(ParallelDigestTest, OtherBlockLengthsAreHashedFileByFile) {
  for (int jobs : {1, 3}) {
    std::vector<FileDigest> got = DigestFiles({paths[7], paths[1]}, jobs, nullptr, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].digest, "E203A0B2EC60ABFA3EE06171FC18E64E");
    EXPECT_EQ(got[0].size, 2097152);
    EXPECT_EQ(got[1].digest, "EC0405C5AEF93E771CD80E0DB180B88B");
  }
  EXPECT_EQ(DigestFiles({paths[1]}, 2, nullptr, 0)[0].digest, "");
}

// The first read of the run is held until progress has been heard, so the run lasts
// until then however fast the machine is. The calling thread of a one-job run reports
// only between reads: for it the hold ends after a while.
TEST_F(ParallelDigestTest, ProgressIsReportedAndNeverRunsAheadOfTheWork) {
  int64_t total = 0;
  for (const std::string& path : paths) {
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) total += static_cast<int64_t>(std::filesystem::file_size(path));
  }
  ASSERT_GT(total, 7 * 1048576);

  for (int jobs : {1, 3}) {
    std::atomic<bool> heard = false, held = false;
    const auto start = std::chrono::steady_clock::now();
    testing::ScopedReadFault hold([&](const std::string&, int64_t) {
      if (!held.exchange(true)) {
        while (!heard && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
      return false;
    });
    std::vector<DigestProgress> reports;
    std::vector<FileDigest> got = DigestFiles(paths, jobs, [&](const DigestProgress& now) {
      reports.push_back(now);
      heard = true;
    });

    ASSERT_EQ(got.size(), paths.size()) << "jobs " << jobs;
    EXPECT_EQ(got[3].digest, "58ECA3CCC6CBEC8A1F3404EEDB248686") << "jobs " << jobs;  // held, not harmed
    ASSERT_FALSE(reports.empty()) << "jobs " << jobs;
    for (size_t i = 0; i < reports.size(); ++i) {
      EXPECT_LE(reports[i].filesDone, paths.size()) << "jobs " << jobs;
      EXPECT_LE(reports[i].bytesDone, total) << "jobs " << jobs;
      if (i > 0) {
        EXPECT_GE(reports[i].filesDone, reports[i - 1].filesDone) << "jobs " << jobs << ", report " << i;
        EXPECT_GE(reports[i].bytesDone, reports[i - 1].bytesDone) << "jobs " << jobs << ", report " << i;
      }
    }
  }
}

}  // namespace
}  // namespace tarvelo
