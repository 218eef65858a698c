#include "scan/digest_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_files.h"

namespace tarvelo {
namespace {

const std::string kDigestA = "EC0405C5AEF93E771CD80E0DB180B88B";
const std::string kDigestB = "D41D8CD98F00B204E9800998ECF8427E";

std::vector<std::pair<std::string, CachedDigest>> TwoEntries() {
  return {{"pub/a.txt", {FileStamp{3, 1700000000123456789, {2049, 77}}, kDigestA}},
          {"pub/sub/\xE4\xB8\xAD.bin", {FileStamp{5000000000, -5, {~uint64_t{0}, 1}}, kDigestB}}};
}

TEST(DigestCache, EntriesComeBackAsWrittenInTheirOrder) {
  std::vector<std::pair<std::string, CachedDigest>> written = TwoEntries();
  // Only the digest text the digest routine writes is kept.
  written.push_back({"lower.txt", {FileStamp{1, 1, {1, 1}}, "ec0405c5aef93e771cd80e0db180b88b"}});
  written.push_back({"short.txt", {FileStamp{1, 1, {1, 1}}, "EC04"}});
  DigestCache cache;
  ASSERT_EQ(DecodeDigestCache(EncodeDigestCache(written, 1), 1, cache), CacheState::Read);
  ASSERT_EQ(cache.entries.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(cache.Path(cache.entries[i]), written[i].first);
    EXPECT_EQ(cache.entries[i].stamp, written[i].second.stamp);
    EXPECT_EQ(cache.Digest(cache.entries[i]), written[i].second.digest);
  }
  ASSERT_EQ(DecodeDigestCache(EncodeDigestCache({}, 1), 1, cache), CacheState::Read);
  EXPECT_TRUE(cache.entries.empty());
}

// Every shorter file and every single damaged byte is told from the good file.
TEST(DigestCache, EveryTruncationAndEveryFlippedByteIsRefused) {
  const std::string good = EncodeDigestCache(TwoEntries(), 1);
  DigestCache cache;
  for (size_t length = 0; length < good.size(); ++length) {
    EXPECT_EQ(DecodeDigestCache(good.substr(0, length), 1, cache), CacheState::Damaged) << length;
    EXPECT_TRUE(cache.entries.empty());
  }
  for (size_t at = 0; at < good.size(); ++at) {
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x10);
    CacheState state = DecodeDigestCache(bad, 1, cache);
    // The version field says which layout to expect, so a flip there is another version.
    EXPECT_EQ(state, at >= 8 && at < 12 ? CacheState::OtherVersion : CacheState::Damaged) << at;
    EXPECT_TRUE(cache.entries.empty());
  }
  EXPECT_EQ(DecodeDigestCache(good + '\0', 1, cache), CacheState::Damaged);
}

TEST(DigestCache, AnotherBlockSizeIsNamedAsSuch) {
  DigestCache cache;
  EXPECT_EQ(DecodeDigestCache(EncodeDigestCache(TwoEntries(), 2), 1, cache), CacheState::OtherBlockSize);
  EXPECT_TRUE(cache.entries.empty());
  EXPECT_EQ(DecodeDigestCache(EncodeDigestCache(TwoEntries(), 2), 2, cache), CacheState::Read);
}

TEST(DigestCache, ReadsAFileOrSaysWhyNot) {
  testing::TempFolder temp;
  DigestCache cache;
  EXPECT_EQ(ReadDigestCache(temp.Path("none.bin"), 1, cache), CacheState::Missing);
  EXPECT_EQ(ReadDigestCache(temp.MakeFolder("folder"), 1, cache), CacheState::Unreadable);
  EXPECT_EQ(ReadDigestCache(temp.Write("garbage.bin", "not a cache at all, just text"), 1, cache),
            CacheState::Damaged);
  EXPECT_EQ(ReadDigestCache(temp.Write("good.bin", EncodeDigestCache(TwoEntries(), 1)), 1, cache), CacheState::Read);
  EXPECT_EQ(cache.entries.size(), 2u);
}

class CachedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each file holds its own name and is thus 5 bytes long, which the digest sizes 5 and 6 in a
    // later test rely on.
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      paths.push_back(temp.Write(name, name));
      FileStamp stamp;
      ASSERT_TRUE(GetFileStamp(paths.back(), stamp));
      stamps.push_back(stamp);
    }
  }

  DigestCache CacheOf(const std::vector<size_t>& order, const std::vector<FileStamp>& with) const {
    std::vector<std::pair<std::string, CachedDigest>> entries;
    for (size_t i : order) entries.push_back({paths[i], {with[i], kDigestA}});
    DigestCache cache;
    EXPECT_EQ(DecodeDigestCache(EncodeDigestCache(entries, 1), 1, cache), CacheState::Read);
    return cache;
  }

  testing::TempFolder temp;
  std::vector<std::string> paths;
  std::vector<FileStamp> stamps;
};

TEST_F(CachedRunTest, HitsAreFoundInAnyOrderAndTheRestIsLeftToDigest) {
  std::vector<FileStamp> changed = stamps;
  changed[1].modified += 1;
  const struct {
    const char* name;
    std::vector<size_t> order;
    std::vector<FileStamp> stamps;
    std::vector<size_t> toDigest;
  } cases[] = {
      {"same order", {0, 1, 2}, stamps, {}},
      {"reversed", {2, 1, 0}, stamps, {}},
      {"one not cached", {0, 2}, stamps, {1}},
      {"one with another time", {0, 1, 2}, changed, {1}},
      {"empty cache", {}, stamps, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> run = paths;
    run.push_back(temp.Path("missing.txt"));
    CachedDigestRun looked = LookUpDigests(run, CacheOf(c.order, c.stamps));
    std::vector<size_t> expected = c.toDigest;
    expected.push_back(3);
    EXPECT_EQ(looked.toDigest, expected);
    for (size_t i = 0; i < 3; ++i) {
      bool hit = std::find(expected.begin(), expected.end(), i) == expected.end();
      EXPECT_EQ(looked.digests[i].digest, hit ? kDigestA : "") << i;
      EXPECT_EQ(looked.digests[i].size, hit ? stamps[i].size : 0) << i;
      EXPECT_EQ(looked.stamps[i], stamps[i]);
    }
    EXPECT_FALSE(looked.stamps[3]);
    EXPECT_EQ(PathsToDigest(run, looked).size(), expected.size());
  }
}

// A run keeps only what a later run may trust.
TEST_F(CachedRunTest, KeepsFilesReadWholeWhoseLastWriteHasSettled) {
  const int64_t settled = stamps[0].modified + 1;
  const struct {
    const char* name;
    FileDigest digest;
    int64_t settledBefore;
    bool kept;
  } cases[] = {
      {"read whole, settled", {kDigestA, 5}, settled, true},
      {"unreadable", {"", 0}, settled, false},
      {"another length than its stamp", {kDigestA, 6}, settled, false},
      {"written too recently", {kDigestA, 5}, stamps[0].modified, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> run = {paths[0]};
    CachedDigestRun looked = LookUpDigests(run, DigestCache());
    PlaceDigests(looked, {c.digest});
    EXPECT_EQ(looked.digests[0].digest, c.digest.digest);
    DigestCache written;
    ASSERT_EQ(DecodeDigestCache(EncodeRunCache(run, looked, c.settledBefore, 1), 1, written), CacheState::Read);
    EXPECT_EQ(written.entries.size(), c.kept ? 1u : 0u);
    EXPECT_TRUE(RunChangesCache(looked, written, c.settledBefore));
  }
}

TEST_F(CachedRunTest, ARunOfHitsAloneChangesNothingUnlessTheCacheHoldsMore) {
  CachedDigestRun looked = LookUpDigests(paths, CacheOf({0, 1, 2}, stamps));
  const int64_t settled = stamps[2].modified + 1;
  EXPECT_FALSE(RunChangesCache(looked, CacheOf({0, 1, 2}, stamps), settled));
  std::vector<std::string> two = {paths[0], paths[1]};
  EXPECT_TRUE(RunChangesCache(LookUpDigests(two, CacheOf({0, 1, 2}, stamps)), CacheOf({0, 1, 2}, stamps), settled));
}

// Enough paths for several threads to share the stamps, in folders that change within a
// thread's share, with gaps: each path gets its own stamp whatever the thread count.
TEST(CachedRun, StampsAskedOnSeveralThreadsBelongToTheirPaths) {
  testing::TempFolder temp;
  std::vector<std::string> paths;
  std::vector<std::pair<std::string, CachedDigest>> cached;
  for (int i = 0; i < 1600; ++i) {
    const std::string name = "d" + std::to_string(i / 300) + "/f" + std::to_string(i);
    if (i % 97 == 5) {
      paths.push_back(temp.Path(name));  // never written
      continue;
    }
    paths.push_back(temp.Write(name, std::string(static_cast<size_t>(i % 13), 'x')));
    FileStamp stamp;
    ASSERT_TRUE(GetFileStamp(paths.back(), stamp));
    if (i % 2 == 0) cached.push_back({paths.back(), {stamp, kDigestA}});
  }
  DigestCache cache;
  ASSERT_EQ(DecodeDigestCache(EncodeDigestCache(cached, 1), 1, cache), CacheState::Read);
  for (int jobs : {1, 2, 3, 8}) {
    CachedDigestRun looked = LookUpDigests(paths, cache, jobs);
    std::vector<size_t> toDigest;
    for (size_t i = 0; i < paths.size(); ++i) {
      FileStamp stamp;
      const bool exists = GetFileStamp(paths[i], stamp);
      ASSERT_EQ(looked.stamps[i].has_value(), exists) << "jobs " << jobs << ", " << paths[i];
      if (exists) {
        EXPECT_EQ(*looked.stamps[i], stamp) << "jobs " << jobs << ", " << paths[i];
        EXPECT_EQ(looked.stamps[i]->size, static_cast<int64_t>(i % 13));
      }
      if (!exists || i % 2 != 0) toDigest.push_back(i);
    }
    EXPECT_EQ(looked.toDigest, toDigest) << "jobs " << jobs;
  }
}

}  // namespace
}  // namespace tarvelo
