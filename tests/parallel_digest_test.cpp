#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#ifdef _WIN32
#include <windows.h>

#include "common/utf8.h"
#else
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#endif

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

// A read that fails part-way leaves no digest of the blocks before it: the file is
// unreadable, like one that cannot be opened, for every thread count and block length.
TEST_F(ParallelDigestTest, AReadThatFailsPartWayMakesTheFileUnreadable) {
  const std::string& failing = paths[4];  // five blocks and a bit
  testing::ScopedReadFault fault([&](const std::string& path, int64_t offset) {
    return path == failing && offset >= 2 * 1048576;
  });
  int64_t size = -7;
  EXPECT_EQ(ComputeFeatureDigest(failing, std::nullopt, &size), "");
  EXPECT_EQ(size, -7);
  EXPECT_EQ(ComputeFeatureDigest(failing, 2, &size), "");
  for (int jobs : {1, 3}) {
    for (std::optional<int> block : {std::optional<int>(), std::optional<int>(2)}) {
      std::vector<FileDigest> got = DigestFiles({paths[1], failing, paths[7]}, jobs, nullptr, block);
      ASSERT_EQ(got.size(), 3u);
      EXPECT_EQ(got[1].digest, "") << "jobs " << jobs;
      EXPECT_EQ(got[1].size, 0) << "jobs " << jobs;
      EXPECT_EQ(got[0].digest, "EC0405C5AEF93E771CD80E0DB180B88B") << "jobs " << jobs;
      EXPECT_EQ(got[2].size, 2097152) << "jobs " << jobs;
    }
  }
}

#ifndef _WIN32
// Opening never waits: a pipe nobody writes to, a socket and a device are refused at
// once. Run in a child with an alarm, so a regression fails instead of hanging.
TEST(SpecialFiles, AreRefusedWithoutBlocking) {
  testing::TempFolder temp;
  const std::vector<std::string> special = {temp.MakeFifo("fifo"), temp.MakeSocket("sock"),
                                            temp.MakeLink("zero", "/dev/zero"), "/dev/null"};
  for (const std::string& path : special) ASSERT_NE(path, "");
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    alarm(30);
    bool refused = true;
    for (const std::string& path : special) {
      int64_t size = -7;
      std::string bytes;
      ReadOnlyFile file;
      refused = refused && ComputeFeatureDigest(path, std::nullopt, &size).empty() && size == -7 &&
                !ReadWholeFile(path, bytes) && !file.Open(path);
    }
    for (const FileDigest& digest : DigestFiles(special, 3)) refused = refused && digest.digest.empty();
    _exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << " (an alarm means it blocked)";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

#ifdef _WIN32
// A name that opens a pipe or a device is refused by the kind of its handle: a read of
// this pipe, whose server never writes, would wait forever.
TEST(SpecialFiles, PipesAndDevicesAreRefusedOnWindows) {
  const std::wstring name = L"\\\\.\\pipe\\tarvelo-test-" + std::to_wstring(GetCurrentProcessId());
  HANDLE server = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 4, 4096, 4096, 0,
                                   nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const std::string pipe = WideToUtf8(name);
  for (const std::string& path : {pipe, std::string("NUL")}) {
    int64_t size = -7;
    EXPECT_EQ(ComputeFeatureDigest(path, std::nullopt, &size), "") << path;
    EXPECT_EQ(size, -7) << path;
    EXPECT_EQ(DigestFiles({path}, 2)[0].digest, "") << path;
  }
  CloseHandle(server);
}
#endif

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
