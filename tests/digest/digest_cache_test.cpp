/*
 * Pins down the digest cache from its bytes on disk up to its use in a run. The first tests put
 * entries through EncodeDigestCache and DecodeDigestCache, which answers with a CacheState and
 * fills a DigestCache, then check ReadDigestCache and InspectCacheFile on real files. The
 * CachedRunTest cases follow a run: LookUpDigests takes hits from the cache and lists the other
 * paths in toDigest, PlaceDigests fills those in, EncodeRunCache writes what may be kept, and
 * RunChangesCache tells whether the cache would differ. Paths, stamps and digests of a run are
 * tied together by index alone.
 */
#include "digest/digest_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_files.h"

namespace tarvelo {
namespace {

// Cached digests are compared, never recomputed here, so an entry may carry kDigestA whatever its
// file holds.
const std::string kDigestA = "EC0405C5AEF93E771CD80E0DB180B88B";
const std::string kDigestB = "D41D8CD98F00B204E9800998ECF8427E";

// The second entry strains the fields: a path with a three-byte UTF-8 character, a size past 32
// bits, times below zero and a volume with all 64 bits set. A field cut short or read with the
// wrong sign comes back changed.
std::vector<std::pair<std::string, CachedDigest>> TwoEntries() {
  return {{"pub/a.txt", {FileStamp{3, 1700000000123456789, 1700000001000000007, {2049, 77}}, kDigestA}},
          {"pub/sub/\xE4\xB8\xAD.bin", {FileStamp{5000000000, -5, -7, {~uint64_t{0}, 1}}, kDigestB}}};
}

// Pairs of hex digits; spaces between them are for the reader.
std::string FromHex(std::string_view hex) {
  std::string bytes;
  // A pair moves i by two, once in the body and once in the loop head, and a space by one: in "54
  // 56" the pairs are taken at 0 and 3. A space inside a pair would put the reading out of step.
  for (size_t i = 0; i < hex.size(); ++i) {
    if (hex[i] == ' ') continue;
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    ++i;
  }
  return bytes;
}

// TwoEntries as the layout in digest_cache.h lays them out, field by field; the checksum
// was computed apart from this code (Python's hashlib over the 168 bytes before it).
const std::string kTwoEntriesFile = FromHex(
    "54 56 44 43 41 43 48 45"    // TVDCACHE
    "03 00 00 00"                // version 3
    "01 00 00 00"                // block size 1 MiB
    "02 00 00 00 00 00 00 00"    // 2 entries
    "09 00 00 00"                // path length 9
    "70 75 62 2F 61 2E 74 78 74" // pub/a.txt
    "03 00 00 00 00 00 00 00"    // size 3
    "15 CD 85 3D FE 9C 97 17"    // written 1700000000123456789
    "07 CA C4 71 FE 9C 97 17"    // changed 1700000001000000007
    "01 08 00 00 00 00 00 00"    // volume 2049
    "4D 00 00 00 00 00 00 00"    // index 77
    "EC 04 05 C5 AE F9 3E 77 1C D8 0E 0D B1 80 B8 8B"
    "0F 00 00 00"                                     // path length 15
    "70 75 62 2F 73 75 62 2F E4 B8 AD 2E 62 69 6E"    // pub/sub/中.bin
    "00 F2 05 2A 01 00 00 00"    // size 5000000000
    "FB FF FF FF FF FF FF FF"    // written -5
    "F9 FF FF FF FF FF FF FF"    // changed -7
    "FF FF FF FF FF FF FF FF"    // volume 2^64 - 1
    "01 00 00 00 00 00 00 00"    // index 1
    "D4 1D 8C D9 8F 00 B2 04 E9 80 09 98 EC F8 42 7E"
    "C0 41 B5 E4 4C AB 1E 04 74 3B 72 24 E9 61 6A BB");  // checksum

TEST(DigestCache, TheFileIsLaidOutAsDocumented) {
  // The header takes 8 + 4 + 4 + 8 = 24 bytes. An entry takes 60 bytes besides its path: 69 for
  // the first and 75 for the second, so 24 + 69 + 75 = 168, and then the 16 of the checksum.
  ASSERT_EQ(kTwoEntriesFile.size(), 168u + 16u);
  // Both directions are held against the handwritten bytes, as a mistake shared by encoder and
  // decoder would cancel out in a round trip.
  EXPECT_EQ(EncodeDigestCache(TwoEntries(), kListBlockSize), kTwoEntriesFile);
  DigestCache cache;
  ASSERT_EQ(DecodeDigestCache(kTwoEntriesFile, kListBlockSize, cache), CacheState::Read);
  ASSERT_EQ(cache.entries.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(cache.Path(cache.entries[i]), TwoEntries()[i].first);
    EXPECT_EQ(cache.Stamp(cache.entries[i]), TwoEntries()[i].second.stamp);
    EXPECT_EQ(cache.Digest(cache.entries[i]), TwoEntries()[i].second.digest);
  }
}

TEST(DigestCache, EntriesComeBackAsWrittenInTheirOrder) {
  std::vector<std::pair<std::string, CachedDigest>> written = TwoEntries();
  // Only the digest text the digest routine writes is kept.
  written.push_back({"lower.txt", {FileStamp{1, 1, 1, {1, 1}}, "ec0405c5aef93e771cd80e0db180b88b"}});
  written.push_back({"short.txt", {FileStamp{1, 1, 1, {1, 1}}, "EC04"}});
  // Longer than any path a file system names.
  written.push_back({std::string(3 * 32767 + 1, 'p'), {FileStamp{1, 1, 1, {1, 1}}, kDigestA}});
  DigestCache cache;
  ASSERT_EQ(DecodeDigestCache(EncodeDigestCache(written, kListBlockSize), kListBlockSize, cache), CacheState::Read);
  // Five entries went in. The three dropped ones stand last, so the index in the cache is still
  // the index in written.
  ASSERT_EQ(cache.entries.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(cache.Path(cache.entries[i]), written[i].first);
    EXPECT_EQ(cache.Stamp(cache.entries[i]), written[i].second.stamp);
    EXPECT_EQ(cache.Digest(cache.entries[i]), written[i].second.digest);
  }
  // The cache still holds two entries here, so reading an empty file has to clear them.
  ASSERT_EQ(DecodeDigestCache(EncodeDigestCache({}, kListBlockSize), kListBlockSize, cache), CacheState::Read);
  EXPECT_TRUE(cache.entries.empty());
}

// Every shorter file and every single damaged byte is told from the good file.
TEST(DigestCache, EveryTruncationAndEveryFlippedByteIsRefused) {
  const std::string good = EncodeDigestCache(TwoEntries(), kListBlockSize);
  DigestCache cache;
  for (size_t length = 0; length < good.size(); ++length) {
    // This includes length 0 and the lengths that end inside the version field: a header cut short
    // is damage, not another version.
    EXPECT_EQ(DecodeDigestCache(good.substr(0, length), kListBlockSize, cache), CacheState::Damaged) << length;
    EXPECT_TRUE(cache.entries.empty());
  }
  for (size_t at = 0; at < good.size(); ++at) {
    std::string bad = good;
    // Flipping one bit changes the byte whatever its value. At byte 12 it turns block size 1 into
    // 17, yet Damaged is expected, so the checksum must be judged before the block size. The
    // version must be judged before the checksum, or a flip there would be Damaged too.
    bad[at] = static_cast<char>(bad[at] ^ 0x10);
    CacheState state = DecodeDigestCache(bad, kListBlockSize, cache);
    // The version field says which layout to expect, so a flip there is another version.
    EXPECT_EQ(state, at >= 8 && at < 12 ? CacheState::OtherVersion : CacheState::Damaged) << at;
    EXPECT_TRUE(cache.entries.empty());
  }
  EXPECT_EQ(DecodeDigestCache(good + '\0', kListBlockSize, cache), CacheState::Damaged);
}

TEST(DigestCache, AnotherBlockSizeIsNamedAsSuch) {
  DigestCache cache;
  EXPECT_EQ(DecodeDigestCache(EncodeDigestCache(TwoEntries(), BlockSize::Mebibytes(2)), kListBlockSize, cache), CacheState::OtherBlockSize);
  EXPECT_TRUE(cache.entries.empty());
  // The same bytes are accepted under their own block size, so the refusal above came from the
  // size alone.
  EXPECT_EQ(DecodeDigestCache(EncodeDigestCache(TwoEntries(), BlockSize::Mebibytes(2)), BlockSize::Mebibytes(2), cache), CacheState::Read);
}

TEST(DigestCache, ReadsAFileOrSaysWhyNot) {
  testing::TempFolder temp;
  DigestCache cache;
  EXPECT_EQ(ReadDigestCache(temp.Path("none.bin"), kListBlockSize, cache), CacheState::Missing);
  EXPECT_EQ(ReadDigestCache(temp.MakeFolder("folder"), kListBlockSize, cache), CacheState::Unreadable);
  EXPECT_EQ(ReadDigestCache(temp.Write("garbage.bin", "not a cache at all, just text"), kListBlockSize, cache),
            CacheState::Damaged);
  EXPECT_EQ(ReadDigestCache(temp.Write("good.bin", EncodeDigestCache(TwoEntries(), kListBlockSize)), kListBlockSize, cache), CacheState::Read);
  EXPECT_EQ(cache.entries.size(), 2u);
}

// The furthest offset any read of the path started at, or -1 when it was never read.
class FurthestRead {
 public:
  // The path is compared as text, so it must be spelled just as the reader is given it. The lambda
  // answers false for every read, since it is there to record and not to cause a fault.
  explicit FurthestRead(std::string path)
      : fault_([this, path = std::move(path)](const std::string& read, int64_t offset) {
          if (read == path) furthest_ = std::max<int64_t>(furthest_, offset);
          return false;
        }) {}
  int64_t Offset() const { return furthest_; }

 private:
  // Must stay declared before fault_: members are built in this order and destroyed in reverse, so
  // the counter outlives the lambda that writes to it through this. It is atomic in case reads
  // come from other threads.
  std::atomic<int64_t> furthest_{-1};
  testing::ScopedReadFault fault_;
};

// Sparse files: their length costs no disk, and reading them would cost all of it.
TEST(DigestCache, AFileOfOtherBytesOrBeyondTheBoundIsReadNoFurtherThanItsHeader) {
  testing::TempFolder temp;
  std::string good = EncodeDigestCache(TwoEntries(), kListBlockSize);
  // The file begins with start and is then stretched to length, the rest reading as zeros. A
  // header that counts no entries calls for 24 + 16 = 40 bytes, so 200 MB contradicts it. Two
  // entries cannot fill that length either, given the limit on paths. The one byte 07 after the
  // first eight becomes version 7 with the zeros behind it.
  const struct {
    const char* name;
    std::string start;
    int64_t length;
    CacheState state;
  } cases[] = {
      {"200 MB of junk", "junk", int64_t{200} << 20, CacheState::Damaged},
      {"a header that counts no entries, then 200 MB", EncodeDigestCache({}, kListBlockSize).substr(0, 24), int64_t{200} << 20,
       CacheState::Damaged},
      {"a header that counts two entries, then 200 MB", good.substr(0, 24), int64_t{200} << 20, CacheState::Damaged},
      {"another version", good.substr(0, 8) + '\x07', int64_t{200} << 20, CacheState::OtherVersion},
      {"a cache beyond the bound", good, kMaxDigestCacheBytes + 1, CacheState::TooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = temp.Write("big.cache", c.start);
    std::filesystem::resize_file(testing::PathFromUtf8(path), static_cast<uintmax_t>(c.length));
    FurthestRead reads(path);
    DigestCache cache;
    EXPECT_EQ(ReadDigestCache(path, kListBlockSize, cache), c.state);
    EXPECT_TRUE(cache.entries.empty());
    // 0 and not -1: the start is read in every case, even for the file beyond the bound, and no
    // read begins after it.
    EXPECT_EQ(reads.Offset(), 0);
  }
}

TEST(DigestCache, TellsWhatAPathGivenAsTheCacheHolds) {
  testing::TempFolder temp;
  // The kind rests on the leading eight bytes, not on a full decode: those and a single version
  // byte are enough for Cache, while seven of them make it OtherFile.
  const std::pair<std::string, CacheFileKind> cases[] = {
      {temp.Path("none.cache"), CacheFileKind::Missing},
      {temp.Write("empty.cache", ""), CacheFileKind::Empty},
      {temp.Write("good.cache", EncodeDigestCache(TwoEntries(), kListBlockSize)), CacheFileKind::Cache},
      {temp.Write("earlier.cache", std::string("TVDCACHE\x01", 9)), CacheFileKind::Cache},
      {temp.Write("app.exe", "MZ\x90\0program"), CacheFileKind::OtherFile},
      {temp.Write("short.cache", "TVDCACH"), CacheFileKind::OtherFile},
      {temp.MakeFolder("folder"), CacheFileKind::Folder},
#ifndef _WIN32
      {temp.MakeFifo("pipe"), CacheFileKind::Special},
      {temp.MakeSocket("socket"), CacheFileKind::Special},
      {"/dev/null", CacheFileKind::Special},
#endif
  };
  for (const auto& [path, kind] : cases) {
    EXPECT_EQ(InspectCacheFile(path), kind) << path;
    // Only a path with nothing there, an empty file or an earlier cache may be written over, so a
    // wrong path given as the cache does not cost the user another file.
    EXPECT_EQ(MayReplaceWithCache(kind),
              kind == CacheFileKind::Missing || kind == CacheFileKind::Empty || kind == CacheFileKind::Cache);
  }
}

// Three files whose content is their own name, so each is 5 bytes long, a size the settling test
// below relies on. paths[i] and stamps[i] belong to the same file.
class CachedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      paths.push_back(temp.Write(name, name));
      FileStamp stamp;
      ASSERT_TRUE(GetFileStamp(paths.back(), stamp));
      stamps.push_back(stamp);
    }
  }

  // Builds a cache by a real round trip. The order lists file indices, and with is indexed by
  // file, not by position: {0, 2} gives entries for a.txt and c.txt with with[0] and with[2].
  DigestCache CacheOf(const std::vector<size_t>& order, const std::vector<FileStamp>& with) const {
    std::vector<std::pair<std::string, CachedDigest>> entries;
    for (size_t i : order) entries.push_back({paths[i], {with[i], kDigestA}});
    DigestCache cache;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns one.
    EXPECT_EQ(DecodeDigestCache(EncodeDigestCache(entries, kListBlockSize), kListBlockSize, cache), CacheState::Read);
    return cache;
  }

  testing::TempFolder temp;
  std::vector<std::string> paths;
  std::vector<FileStamp> stamps;
};

TEST_F(CachedRunTest, HitsAreFoundInAnyOrderAndTheRestIsLeftToDigest) {
  std::vector<FileStamp> written = stamps, changed = stamps;
  // One unit later than the file's own time is already a miss: stamps must be equal, and a newer
  // one in the cache does not count as good enough.
  written[1].modified += 1;
  changed[2].changed += 1;
  const struct {
    const char* name;
    std::vector<size_t> order;
    std::vector<FileStamp> stamps;
    std::vector<size_t> toDigest;
  } cases[] = {
      {"same order", {0, 1, 2}, stamps, {}},
      {"reversed", {2, 1, 0}, stamps, {}},
      {"one not cached", {0, 2}, stamps, {1}},
      {"one with another time of last write", {0, 1, 2}, written, {1}},
      {"one with another time of last change", {0, 1, 2}, changed, {2}},
      {"empty cache", {}, stamps, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> run = paths;
    run.push_back(temp.Path("missing.txt"));
    // The cache is a temporary that is gone after this statement, so the result must not refer to
    // it.
    CachedDigestRun looked = LookUpDigests(run, CacheOf(c.order, c.stamps));
    std::vector<size_t> expected = c.toDigest;
    // The missing file has index 3 and is always left to digest. With {0, 2} cached, the expected
    // list is {1, 3}.
    expected.push_back(3);
    EXPECT_EQ(looked.toDigest, expected);
    for (size_t i = 0; i < 3; ++i) {
      bool hit = std::find(expected.begin(), expected.end(), i) == expected.end();
      EXPECT_EQ(looked.digests[i].Hex(), hit ? kDigestA : "") << i;
      EXPECT_EQ(looked.digests[i].size, hit ? stamps[i].size : 0) << i;
      // The stamp is the one on disk for a miss as well, since the cache written later needs it.
      EXPECT_EQ(looked.stamps[i], stamps[i]);
    }
    EXPECT_FALSE(looked.stamps[3]);
    EXPECT_EQ(PathsToDigest(run, looked).size(), expected.size());
  }
}

// A run keeps only what a later run may trust.
TEST_F(CachedRunTest, KeepsFilesReadWholeWhoseLastWriteAndChangeHaveSettled) {
  // The bound itself is too recent: a time of settled - 1 is kept, one equal to settled is not.
  const int64_t settled = 1700000000 * kFileTimeUnitsPerSecond;
  const int64_t hourAgo = settled - 3600 * kFileTimeUnitsPerSecond;
  const struct {
    const char* name;
    FileDigest digest;
    int64_t modified, changed;
    bool kept;
  } cases[] = {
      {"read whole, settled", FileDigest::OfHex(kDigestA, 5), hourAgo, settled - 1, true},
      {"unreadable", FileDigest{}, hourAgo, hourAgo, false},
      {"another length than its stamp", FileDigest::OfHex(kDigestA, 6), hourAgo, hourAgo, false},
      {"written too recently", FileDigest::OfHex(kDigestA, 5), settled, settled, false},
      // What tar leaves: the time of last write restored, the change just made.
      {"an old time of last write, changed too recently", FileDigest::OfHex(kDigestA, 5), hourAgo, settled, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> run = {paths[0]};
    CachedDigestRun looked = LookUpDigests(run, DigestCache());
    ASSERT_TRUE(looked.stamps[0]);
    // Altered in memory, because the file was written a moment ago and its real times would not
    // fit the table.
    looked.stamps[0]->modified = c.modified;
    looked.stamps[0]->changed = c.changed;
    // The digests given match toDigest in order. With an empty cache that is the single path 0.
    PlaceDigests(looked, {c.digest});
    EXPECT_EQ(looked.digests[0].Hex(), c.digest.Hex());
    DigestCache written;
    ASSERT_EQ(DecodeDigestCache(EncodeRunCache(run, looked, settled, kListBlockSize), kListBlockSize, written), CacheState::Read);
    EXPECT_EQ(written.entries.size(), c.kept ? 1u : 0u);
    // True in every row, even when written is just what this run encodes: the run had a path left
    // to digest.
    EXPECT_TRUE(RunChangesCache(looked, written, settled));
  }
}

TEST_F(CachedRunTest, ARunOfHitsAloneChangesNothingUnlessTheCacheHoldsMore) {
  CachedDigestRun looked = LookUpDigests(paths, CacheOf({0, 1, 2}, stamps));
  int64_t settled = 0;
  // One past the newest time of any file, so that all these fresh stamps count as settled.
  for (const FileStamp& stamp : stamps) settled = std::max({settled, stamp.modified + 1, stamp.changed + 1});
  EXPECT_FALSE(RunChangesCache(looked, CacheOf({0, 1, 2}, stamps), settled));
  std::vector<std::string> two = {paths[0], paths[1]};
  // Both paths are hits, but the cache also holds c.txt, which this run does not name.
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
    // Sizes run from 0 to 12, so neighbouring files differ and a stamp stored one place off shows
    // in its size.
    paths.push_back(temp.Write(name, std::string(static_cast<size_t>(i % 13), 'x')));
    FileStamp stamp;
    ASSERT_TRUE(GetFileStamp(paths.back(), stamp));
    if (i % 2 == 0) cached.push_back({paths.back(), {stamp, kDigestA}});
  }
  DigestCache cache;
  ASSERT_EQ(DecodeDigestCache(EncodeDigestCache(cached, kListBlockSize), kListBlockSize, cache), CacheState::Read);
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
      // Odd files were never cached, and a missing one is listed even at an even index, such as
      // 102. The indices must come in ascending order for every thread count.
      if (!exists || i % 2 != 0) toDigest.push_back(i);
    }
    EXPECT_EQ(looked.toDigest, toDigest) << "jobs " << jobs;
  }
}

}  // namespace
}  // namespace tarvelo
