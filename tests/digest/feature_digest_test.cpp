/*
 * Checks ComputeFeatureDigest on real files against fixed digests, and the range check that makes
 * a BlockSize. A file is hashed block by block and the digest is taken over the blocks' MD5 texts,
 * so the block size matters only once a file outgrows one block. The size comes back through an
 * optional pointer.
 */
#include <gtest/gtest.h>

#include "digest/feature_digest.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::TempFolder;

struct DigestCase {
  const char* name;
  char byte;
  uint64_t length;
  BlockSize blockSize;
  const char* digest;
};

// The worked examples, and the block-size variations around the 1 MiB boundary.
TEST(FeatureDigest, WorkedExamplesAndBlockBoundaries) {
  TempFolder folder;
  // Two MiB of a make two blocks at 1 MiB but one at 2 MiB, hence two digests for the same bytes.
  // The empty file has no block, so its digest is the MD5 of nothing.
  const DigestCase cases[] = {
      {"empty", 0, 0, kListBlockSize, "D41D8CD98F00B204E9800998ECF8427E"},
      {"one MiB of zeros", 0, 1048576, kListBlockSize, "1842CF9A432190ED1701E739CEF5E069"},
      {"one MiB and one of zeros", 0, 1048577, kListBlockSize, "58ECA3CCC6CBEC8A1F3404EEDB248686"},
      {"two MiB of a", 'a', 2097152, kListBlockSize, "0CA708F81B0461462011B9D39E1D4837"},
      {"two MiB of a, given 1", 'a', 2097152, BlockSize::Mebibytes(1), "0CA708F81B0461462011B9D39E1D4837"},
      // Expected values for the 2 MiB blocks computed independently (Python hashlib).
      {"two MiB of a, given 2", 'a', 2097152, BlockSize::Mebibytes(2), "E203A0B2EC60ABFA3EE06171FC18E64E"},
      {"one MiB and one of zeros, given 2", 0, 1048577, BlockSize::Mebibytes(2), "D19A01B372B5CCA07B98CB422957FE60"},
  };
  for (const DigestCase& c : cases) {
    std::string path = folder.WriteRepeated(c.name, c.byte, c.length);
    // No file has this size, so a size that was never set shows.
    int64_t size = -7;
    EXPECT_EQ(ComputeFeatureDigest(path, c.blockSize, &size), c.digest) << c.name;
    EXPECT_EQ(size, static_cast<int64_t>(c.length)) << c.name;
  }
}

TEST(FeatureDigest, SmallFileIsTheMd5OfItsMd5Text) {
  TempFolder folder;
  std::string path = folder.Write("abc", "abc");
  int64_t size = 0;
  EXPECT_EQ(ComputeFeatureDigest(path, kListBlockSize, &size), "EC0405C5AEF93E771CD80E0DB180B88B");
  EXPECT_EQ(size, 3);
  // Every block size gives the same digest for a file within one block.
  EXPECT_EQ(ComputeFeatureDigest(path, BlockSize::Mebibytes(7)), "EC0405C5AEF93E771CD80E0DB180B88B");
}

TEST(FeatureDigest, UnopenablePathsGiveEmptyTextAndLeaveTheSize) {
  TempFolder folder;
  const std::string paths[] = {"", folder.Path("missing.bin"), folder.MakeFolder("a folder")};
  for (const std::string& path : paths) {
    int64_t size = 12345;
    EXPECT_EQ(ComputeFeatureDigest(path, kListBlockSize, &size), "") << path;
    EXPECT_EQ(size, 12345) << path;
  }
}

// The one check of a block size given from outside.
TEST(FeatureDigest, BlockSizesOutsideTheRangeAreRefused) {
  // 2^32 would become 0 if cut to 32 bits, so the range must be checked on the full value.
  for (int64_t given : {int64_t{0}, int64_t{-1}, int64_t{BlockSize::kMaxMebibytes} + 1, int64_t{1} << 32}) {
    EXPECT_FALSE(BlockSize::FromMebibytes(given)) << given;
  }
  for (int64_t given : {1, 2, 2047}) {
    std::optional<BlockSize> taken = BlockSize::FromMebibytes(given);
    ASSERT_TRUE(taken) << given;
    EXPECT_EQ(taken->InBytes(), given * 1048576);
  }
}

}  // namespace
}  // namespace tarvelo
