#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <fstream>
#include <iostream>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#ifdef _WIN32
#include <windows.h>

#include "common/utf8.h"
#else
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#endif

#include "digest/feature_digest.h"
#include "digest/md5.h"
#include "digest/md5_lanes.h"
#include "digest/parallel_digest.h"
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
    std::string digest = ComputeFeatureDigest(path, kListBlockSize, &size);
    expected.push_back(FileDigest::OfHex(digest, size));
  }
  // Values worked out by hand for the block rule.
  EXPECT_EQ(expected[3].Hex(), "58ECA3CCC6CBEC8A1F3404EEDB248686");
  EXPECT_EQ(expected[7].Hex(), "0CA708F81B0461462011B9D39E1D4837");

  for (int jobs : {1, 2, 4, 7}) {
    std::vector<FileDigest> got = DigestFiles(paths, jobs);
    ASSERT_EQ(got.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
      EXPECT_EQ(got[i].Hex(), expected[i].Hex()) << "jobs " << jobs << ", " << paths[i];
      EXPECT_EQ(got[i].size, expected[i].size) << "jobs " << jobs << ", " << paths[i];
    }
  }
}

// The block rule written out plainly with the one-stream MD5, apart from the lanes.
std::string ReferenceDigest(const std::string& bytes) {
  std::string chain;
  for (size_t at = 0; at < bytes.size(); at += 1048576) {
    char hex[32];
    Md5HexOf(bytes.data() + at, std::min<size_t>(1048576, bytes.size() - at), hex);
    chain.append(hex, 32);
  }
  char hex[32];
  Md5HexOf(chain.data(), chain.size(), hex);
  std::string digest(hex, sizeof hex);
  for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return digest;
}

// Small files between large ones whose block counts leave lanes idle on every path
// (one short of a lane count, one past it, a prime), so lanes carry blocks of a large
// file and whole small files side by side and the last rounds run part empty.
TEST(LaneDigest, AMixOfSmallAndLargeFilesGivesTheBlockRulesDigests) {
  testing::TempFolder temp;
  std::vector<std::string> paths;
  std::vector<std::string> contents;
  auto add = [&](const std::string& name, std::string bytes) {
    paths.push_back(temp.Write(name, bytes));
    contents.push_back(std::move(bytes));
  };
  const size_t largeBlocks[] = {2, 3, 5, 7, 15, 17};
  for (size_t i = 0; i < std::size(largeBlocks); ++i) {
    for (int k = 0; k < 9; ++k) {
      const size_t length = (i * 9 + k) * 613 % 20000 + (k == 0 ? 0 : 1);
      add("small/" + std::to_string(i) + "-" + std::to_string(k), PatternBytes(length, static_cast<uint32_t>(k)));
    }
    add("large/" + std::to_string(i), PatternBytes((largeBlocks[i] - 1) * 1048576 + 1 + i * 4099, 100 + i));
  }
  add("exactly-one-block", PatternBytes(1048576, 3));
  add("one-block-less-a-byte", PatternBytes(1048575, 4));

  for (int jobs : {1, 2, 3}) {
    std::vector<FileDigest> got = DigestFiles(paths, jobs);
    ASSERT_EQ(got.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
      EXPECT_EQ(got[i].Hex(), ReferenceDigest(contents[i])) << "jobs " << jobs << ", " << paths[i];
      EXPECT_EQ(got[i].size, static_cast<int64_t>(contents[i].size())) << "jobs " << jobs << ", " << paths[i];
    }
  }
  for (size_t i : {size_t{9}, paths.size() - 3}) {
    int64_t size = 0;
    EXPECT_EQ(ComputeFeatureDigest(paths[i], kListBlockSize, &size), ReferenceDigest(contents[i])) << paths[i];
    EXPECT_EQ(size, static_cast<int64_t>(contents[i].size()));
  }
  std::cout << "[ md5 path ] " << Md5PathName(Md5PathInUse().path) << '\n';
}

// A large file that grows after its first block was read is read on to its new end:
// blocks of 1 MiB 'g', 512 KiB 'g' + 512 KiB 'h', 512 KiB 'h'.
TEST(LaneDigest, AFileThatGrowsWhileItsBlocksAreReadIsDigestedAsItEnds) {
  for (int jobs : {0, 1, 2}) {
    testing::TempFolder temp;
    const std::string path = temp.WriteRepeated("grow.bin", 'g', 1572864);
    std::atomic<bool> grown = false;
    testing::ScopedReadFault grow([&](const std::string&, int64_t offset) {
      if (offset == 0 && !grown.exchange(true)) {
        std::ofstream(testing::PathFromUtf8(path), std::ios::binary | std::ios::app) << std::string(1048576, 'h');
      }
      return false;
    });
    FileDigest got;
    if (jobs == 0) {
      int64_t size = 0;
      const std::string digest = ComputeFeatureDigest(path, kListBlockSize, &size);
      got = FileDigest::OfHex(digest, size);
    } else {
      got = DigestFiles({path}, jobs)[0];
    }
    EXPECT_TRUE(grown);
    EXPECT_EQ(got.Hex(), "DF8C1D307CC4247795C6C46DDE3D099A") << "jobs " << jobs;
    EXPECT_EQ(got.size, 1572864 + 1048576) << "jobs " << jobs;
  }
}

// Streamed at a block size other than the lists', a file that grows after a read found
// its end inside a block is cut where the lanes would cut it: at 2 MiB of the file as it
// ends, 'g' * (1.5 MiB + 1000) then 'h' * 1 MiB (the digest from Python's hashlib).
TEST(LaneDigest, AStreamedFileThatGrowsMidBlockIsCutAtItsBlockBoundaries) {
  testing::TempFolder temp;
  const std::string path = temp.WriteRepeated("grow.bin", 'g', 1572864 + 1000);
  const std::vector<std::string> paths{path};
  LaneDigestWork work(paths, BlockSize::Mebibytes(2));
  bool grown = false;
  work.Work([&] {
    if (!grown) std::ofstream(testing::PathFromUtf8(path), std::ios::binary | std::ios::app) << std::string(1048576, 'h');
    grown = true;
    return true;
  });
  ASSERT_TRUE(work.WaitFor(0, std::chrono::milliseconds(0)));
  const FileDigest got = work.Take(0);
  EXPECT_EQ(got.Hex(), "9F1E038B59311ED151D4F4DBA8FB2D89");
  EXPECT_EQ(got.size, 1572864 + 1000 + 1048576);
}

// A thread that finds no file left to take while another is still opening the last one
// waits for its blocks: one large file is shared by both threads. Reads hold until a
// second thread reads; alone, the run would wait out the guard, which is one deadline for
// the whole test (not one per block), so such a fault fails here instead of stalling the suite.
// The file has more blocks than the widest path has lanes, so one thread cannot take all.
TEST(LaneDigest, BothThreadsShareTheBlocksOfOneLargeFile) {
  testing::TempFolder temp;
  const std::string bytes = PatternBytes(40 * 1048576 + 5, 11);
  const std::string path = temp.Write("large.bin", bytes);
  std::mutex mutex;
  std::condition_variable seen;
  std::set<std::thread::id> readers;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  testing::ScopedReadFault watch([&](const std::string&, int64_t) {
    std::unique_lock lock(mutex);
    readers.insert(std::this_thread::get_id());
    seen.notify_all();
    seen.wait_until(lock, deadline, [&] { return readers.size() > 1; });
    return false;
  });
  FileDigest got = DigestFiles({path}, 2)[0];
  EXPECT_EQ(readers.size(), 2u) << "one thread read every block: the second never took part";
  EXPECT_EQ(got.Hex(), ReferenceDigest(bytes));
  EXPECT_EQ(got.size, static_cast<int64_t>(bytes.size()));
}

TEST_F(ParallelDigestTest, UnopenableFilesGiveAnEmptyDigestAndSizeZero) {
  std::vector<FileDigest> got = DigestFiles({temp.Path("missing"), temp.MakeFolder("folder"), ""}, 3);
  ASSERT_EQ(got.size(), 3u);
  for (const FileDigest& digest : got) {
    EXPECT_EQ(digest.Hex(), "");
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
  EXPECT_EQ(ComputeFeatureDigest(failing, kListBlockSize, &size), "");
  EXPECT_EQ(size, -7);
  EXPECT_EQ(ComputeFeatureDigest(failing, BlockSize::Mebibytes(2), &size), "");
  for (int jobs : {1, 3}) {
    for (BlockSize block : {kListBlockSize, BlockSize::Mebibytes(2)}) {
      std::vector<FileDigest> got = DigestFiles({paths[1], failing, paths[7]}, jobs, block);
      ASSERT_EQ(got.size(), 3u);
      EXPECT_EQ(got[1].Hex(), "") << "jobs " << jobs;
      EXPECT_EQ(got[1].size, 0) << "jobs " << jobs;
      EXPECT_EQ(got[0].Hex(), "EC0405C5AEF93E771CD80E0DB180B88B") << "jobs " << jobs;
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
      refused = refused && ComputeFeatureDigest(path, kListBlockSize, &size).empty() && size == -7 &&
                !ReadWholeFile(path, bytes) && !file.Open(path);
    }
    for (const FileDigest& digest : DigestFiles(special, 3)) refused = refused && !digest.read;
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
    EXPECT_EQ(ComputeFeatureDigest(path, kListBlockSize, &size), "") << path;
    EXPECT_EQ(size, -7) << path;
    EXPECT_EQ(DigestFiles({path}, 2)[0].Hex(), "") << path;
  }
  CloseHandle(server);
}
#endif

TEST_F(ParallelDigestTest, OtherBlockLengthsAreHashedFileByFile) {
  for (int jobs : {1, 3}) {
    std::vector<FileDigest> got = DigestFiles({paths[7], paths[1]}, jobs, BlockSize::Mebibytes(2));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].Hex(), "E203A0B2EC60ABFA3EE06171FC18E64E");
    EXPECT_EQ(got[0].size, 2097152);
    EXPECT_EQ(got[1].Hex(), "EC0405C5AEF93E771CD80E0DB180B88B");
  }
}

}  // namespace
}  // namespace tarvelo
