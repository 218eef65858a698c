// The shared digest cases (tests/feature_digest_cases.h) through the digest's own callers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "digest/feature_digest.h"
#include "digest/feature_digest_state.h"
#include "digest/lane_fed_digest.h"
#include "digest/parallel_digest.h"
#include "tests/feature_digest_cases.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::FeatureDigestCase;
using testing::kFeatureDigestCaseBlocks;
using testing::kFeatureDigestCases;

constexpr size_t kMiB = 1048576;

BlockSize CaseBlock(size_t i) { return *BlockSize::FromMebibytes(kFeatureDigestCaseBlocks[i]); }

std::string Finished(FeatureDigestState& state) {
  char digest[32];
  state.Finish(digest);
  return std::string(digest, sizeof digest);
}

// Pieces that end inside blocks, on their ends, and span several.
const size_t kPieces[] = {63, 65536, kMiB - 1, kMiB, 3 * kMiB + 7, SIZE_MAX};

TEST(FeatureDigestCases, TheStateFedInPiecesOfEverySize) {
  for (const FeatureDigestCase& c : kFeatureDigestCases) {
    const std::string bytes = testing::FeatureDigestCaseBytes(c);
    for (size_t b = 0; b < std::size(kFeatureDigestCaseBlocks); ++b) {
      for (size_t piece : kPieces) {
        FeatureDigestState state(CaseBlock(b));
        for (size_t at = 0; at < bytes.size(); at += piece) {
          state.Update(bytes.data() + at, std::min(piece, bytes.size() - at));
        }
        EXPECT_EQ(Finished(state), c.digests[b]) << c.name << ", block " << kFeatureDigestCaseBlocks[b] << ", piece "
                                                 << piece;
      }
    }
  }
}

// As a download hands its bytes over (16 KiB at a time, gathered or not) and a copy
// reads them (several blocks at once): the lanes take whole blocks only from a block's start.
TEST(FeatureDigestCases, TheLaneFedDigestAndTheDigestOfBytesInMemory) {
  for (const FeatureDigestCase& c : kFeatureDigestCases) {
    const std::string bytes = testing::FeatureDigestCaseBytes(c);
    EXPECT_EQ(FeatureDigestOfBytes(bytes), c.digests[0]) << c.name;
    for (size_t piece : {size_t{16384}, kMiB + 1, 3 * kMiB - 5, 8 * kMiB, SIZE_MAX}) {
      LaneFedDigest digest;
      for (size_t at = 0; at < bytes.size(); at += piece) digest.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
      EXPECT_EQ(digest.Finish(), c.digests[0]) << c.name << ", piece " << piece;
    }
  }
}

TEST(FeatureDigestCases, FilesOnOneAndSeveralThreads) {
  testing::TempFolder temp;
  std::vector<std::string> paths;
  for (const FeatureDigestCase& c : kFeatureDigestCases) paths.push_back(temp.Write(c.name, testing::FeatureDigestCaseBytes(c)));
  for (size_t b = 0; b < std::size(kFeatureDigestCaseBlocks); ++b) {
    for (size_t i = 0; i < paths.size(); ++i) {
      int64_t size = -7;
      EXPECT_EQ(ComputeFeatureDigest(paths[i], CaseBlock(b), &size), kFeatureDigestCases[i].digests[b])
          << paths[i] << ", block " << kFeatureDigestCaseBlocks[b];
      EXPECT_EQ(size, static_cast<int64_t>(kFeatureDigestCases[i].length)) << paths[i];
    }
    for (int jobs : {1, 3}) {
      const std::vector<FileDigest> got = DigestFiles(paths, jobs, CaseBlock(b));
      ASSERT_EQ(got.size(), paths.size());
      for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(got[i].Hex(), kFeatureDigestCases[i].digests[b])
            << paths[i] << ", block " << kFeatureDigestCaseBlocks[b] << ", jobs " << jobs;
        EXPECT_EQ(got[i].size, static_cast<int64_t>(kFeatureDigestCases[i].length)) << paths[i] << ", jobs " << jobs;
      }
    }
  }
}

// What the companion library gives a file whose read fails in a block: the blocks before,
// then an empty one in its place (the digest computed with hashlib as in the cases'
// header, of blocks 0 and 1 and b""). A whole block's MD5 from the lanes joins as well.
TEST(FeatureDigestState, ABlockThatCannotBeReadCountsAsEmpty) {
  const std::string bytes = testing::FeatureDigestCaseBytes(testing::kSeveralBlocksCase);
  for (size_t begun : {size_t{0}, size_t{5}, kMiB - 1}) {
    FeatureDigestState state;
    state.Update(bytes.data(), 2 * kMiB + begun);
    state.EndBlockAsEmpty();
    EXPECT_EQ(Finished(state), "DEAA14397C4B25E8E8AC65C51D528EDE") << begun;
  }
  FeatureDigestState state;
  unsigned char first[16];
  Md5State md5;
  Md5Init(&md5);
  Md5Update(&md5, bytes.data(), kMiB);
  Md5Final(&md5, first);
  state.AddBlockMd5(first);
  state.EndBlock();  // between blocks: nothing
  state.Update(bytes.data() + kMiB, kMiB);
  state.EndBlock();
  state.EndBlockAsEmpty();
  EXPECT_EQ(Finished(state), "DEAA14397C4B25E8E8AC65C51D528EDE");
}

// Past every 32-bit size, at the lists' block size on the lanes and at the largest,
// streamed. Reads 16 GiB of zeros: in the large-file entry.
TEST(LargeFiles, TheLargeSparseDigestCaseOnOneAndSeveralThreads) {
  const FeatureDigestCase& c = testing::kLargeSparseCase;
  testing::TempFolder temp;
  const std::string path = temp.Write(c.name, "");
  std::error_code error;
  std::filesystem::resize_file(testing::PathFromUtf8(path), c.length, error);
  ASSERT_FALSE(error) << error.message();
  for (size_t b : {size_t{0}, size_t{2}}) {
    int64_t size = -7;
    EXPECT_EQ(ComputeFeatureDigest(path, CaseBlock(b), &size), c.digests[b]) << kFeatureDigestCaseBlocks[b];
    EXPECT_EQ(size, static_cast<int64_t>(c.length));
  }
  for (int jobs : {1, 3}) {
    const FileDigest got = DigestFiles({path}, jobs)[0];
    EXPECT_EQ(got.Hex(), c.digests[0]) << "jobs " << jobs;
    EXPECT_EQ(got.size, static_cast<int64_t>(c.length)) << "jobs " << jobs;
  }
}

}  // namespace
}  // namespace tarvelo
