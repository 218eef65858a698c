/*
 * Runs scan and verify over a tree of three small files, with and without a digest cache, and
 * checks the output, the warnings and which files were read. The fixture makes the files an hour
 * old, since a file written just before a scan is not kept in the cache. A typical test takes the
 * output of a scan without a cache as the reference, fills the cache with a first run, and then
 * puts a ReadRecorder around a second run. Output equal to the reference shows that the digests
 * are right, and the recorded names show which files the cache did not answer for.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include "cli/cli.h"
#include "common/file_system.h"
#include "scan/digest_cache.h"
#include "tests/cli_run.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::PathFromUtf8;
using testing::RunTool;

// Which files of a tree are read while it lives, by file name; reads of the ones named
// in failing fail as a failing disk's would. The cache and the list lie outside the tree.
class ReadRecorder {
 public:
  // The callback returns true to make a read fail. It runs on whichever thread reads, and a scan
  // may have several jobs, so the set is guarded by the mutex.
  explicit ReadRecorder(std::string tree, std::set<std::string> failing = {})
      : fault_([this, tree = std::move(tree), failing = std::move(failing)](const std::string& path, int64_t) {
          // The path is compared as text, so tree must be spelled as the command spells its paths.
          // Reads elsewhere, such as that of the cache, are neither recorded nor failed.
          if (path.rfind(tree, 0) != 0) return false;
          std::string name = testing::PathToUtf8(PathFromUtf8(path).filename());
          std::lock_guard<std::mutex> lock(mutex_);
          // Recorded before the failure is decided, so a read that is made to fail counts as a
          // read too.
          read_.insert(name);
          return failing.count(name) > 0;
        }) {}

  std::set<std::string> Read() {
    std::lock_guard<std::mutex> lock(mutex_);
    return read_;
  }

 private:
  std::mutex mutex_;
  std::set<std::string> read_;
  // Declared last so that it is built after the mutex and the set, and destroyed before them: its
  // callback uses both.
  testing::ScopedReadFault fault_;
};

// Files written an hour ago (plus offset seconds), long enough for the cache to keep them.
void MakeOld(const std::string& path, int offsetSeconds = 0) {
  // An offset of 1 puts the time at least a second after the one SetUp gave, so even a file system
  // that keeps whole seconds shows a change.
  auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1) + std::chrono::seconds(offsetSeconds);
  std::filesystem::last_write_time(PathFromUtf8(path), when);
}

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity identity;
  EXPECT_TRUE(GetFileIdentity(path, identity)) << path;
  return identity;
}

const std::set<std::string> kNone;
// Has to match the files SetUp writes. Names are recorded without their folder, so two files of
// one name would count as one.
const std::set<std::string> kAll = {"a.txt", "b.txt", "c.bin"};

class CliCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // c.bin has 1048581 bytes, five more than 1 MiB, so with blocks of 1 MiB it does not fit in
    // one block.
    for (std::string path : {temp.Write("pub/a.txt", "alpha"), temp.Write("pub/sub/b.txt", "bravo"),
                             temp.WriteRepeated("pub/sub/c.bin", 'c', 1048576 + 5)}) {
      MakeOld(path);
    }
    pub = temp.Path("pub");
    cache = temp.Path("scan.cache");
  }

  // Entries of more come after the fixed arguments, so {"--jobs", "3"} follows the "--jobs 1"
  // already there. Without the cache the output serves as the reference for the cached runs.
  CliRun Scan(bool withCache = true, std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"scan", pub, "--root", pub, "--jobs", "1"};
    if (withCache) args.insert(args.end(), {"--cache", cache});
    args.insert(args.end(), more.begin(), more.end());
    return RunTool(args);
  }

  std::string Warning(const std::string& problem) const {
    return "tarvelo-cli scan: the cache " + cache + ' ' + problem + '\n';
  }

  testing::TempFolder temp;
  std::string pub;
  std::string cache;
};

TEST_F(CliCacheTest, ColdWarmAndNoCacheGiveTheSameBytesAndAWarmRunReadsNoFile) {
  CliRun plain = Scan(false);
  ASSERT_EQ(plain.status, cli::kExitOk);

  CliRun cold = Scan();
  EXPECT_EQ(cold.status, cli::kExitOk);
  EXPECT_EQ(cold.out, plain.out);
  EXPECT_EQ(cold.err, Warning("does not exist yet; every file is digested and the cache written"));
  // Taken after the cold run, which creates the file, and compared after both warm runs.
  const FileIdentity written = IdentityOf(cache);

  for (const char* jobs : {"1", "3"}) {
    ReadRecorder reads(pub);
    CliRun warm = Scan(true, {"--jobs", jobs});
    EXPECT_EQ(warm.status, cli::kExitOk);
    EXPECT_EQ(warm.out, plain.out);
    EXPECT_EQ(warm.err, "");
    EXPECT_EQ(reads.Read(), kNone);
  }
  // Nothing changed, so the cache was not written again.
  EXPECT_EQ(IdentityOf(cache), written);
}

TEST_F(CliCacheTest, AFileWrittenAgainWithANewTimeIsReadAgain) {
  const std::string before = Scan().out;
  // "BRAVO" has the same five bytes in length as "bravo", so the size cannot give the change away
  // and the new time has to.
  MakeOld(temp.Write("pub/sub/b.txt", "BRAVO"), 1);

  ReadRecorder reads(pub);
  CliRun warm = Scan();
  // Must come before the Scan(false) on the next line: the recorder is still alive, and a scan
  // without a cache reads the whole tree.
  EXPECT_EQ(reads.Read(), std::set<std::string>{"b.txt"});
  EXPECT_EQ(warm.out, Scan(false).out);
  EXPECT_NE(warm.out, before);
}

#ifndef _WIN32
// What a tool that writes a new file and renames it over the old one leaves: the same
// size and time, another inode.
TEST_F(CliCacheTest, AFileReplacedByOneOfTheSameSizeAndTimeIsReadAgain) {
  const std::string before = Scan().out;
  const std::string old = temp.Path("pub/sub/b.txt");
  const std::string replacement = temp.Write("pub/sub/b.new", "BRAVO");
  struct stat info;
  ASSERT_EQ(stat(old.c_str(), &info), 0);
  // Copies both times with their nanoseconds; a modification time cut to seconds would differ, and
  // the test would no longer depend on the identity.
  const timespec times[2] = {info.st_atim, info.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, replacement.c_str(), times, 0), 0);
  FileStamp oldStamp, newStamp;
  ASSERT_TRUE(GetFileStamp(old, oldStamp));
  ASSERT_TRUE(GetFileStamp(replacement, newStamp));
  // These checks prove the setup: size and time are equal and the identity alone differs, so a
  // second read of b.txt can have no other cause.
  ASSERT_EQ(newStamp.size, oldStamp.size);
  ASSERT_EQ(newStamp.modified, oldStamp.modified);
  ASSERT_NE(newStamp.identity, oldStamp.identity);
  // The rename also removes b.new from the tree, so the scans below see three files again.
  std::filesystem::rename(replacement, old);

  ReadRecorder reads(pub);
  CliRun warm = Scan();
  EXPECT_EQ(reads.Read(), std::set<std::string>{"b.txt"});
  EXPECT_EQ(warm.out, Scan(false).out);
  EXPECT_NE(warm.out, before);
}
#endif

// Stamps of the fixture's files with a digest no file has.
std::string CacheOfWrongDigests(const std::vector<std::string>& paths, int blockSizeMiB) {
  std::vector<std::pair<std::string, CachedDigest>> entries;
  for (const std::string& path : paths) {
    FileStamp stamp;
    EXPECT_TRUE(GetFileStamp(path, stamp));
    // The stamp is the file's real one, so a scan that accepts the entry takes over this digest
    // without reading the file, and it shows up in the output.
    entries.push_back({path, {stamp, "0123456789ABCDEF0123456789ABCDEF"}});
  }
  return EncodeDigestCache(entries, blockSizeMiB);
}

TEST_F(CliCacheTest, AnUnusableCacheCostsOneWarningAndIsWrittenAgain) {
  const std::string plain = Scan(false).out;
  Scan();
  const std::string good = testing::ReadBytes(cache);
  // The version before this one summed its bytes otherwise; a later one may lay them out anew.
  std::string earlierVersion = good, laterVersion = good;
  // The byte at offset 8 holds the format version. Nothing else is altered, so the warning has to
  // come from the version.
  earlierVersion[8] = 1;
  laterVersion[8] = static_cast<char>(good[8] + 1);
  const std::vector<std::string> paths = {temp.Path("pub/a.txt"), temp.Path("pub/sub/b.txt"),
                                          temp.Path("pub/sub/c.bin")};
  // The garbage is as long as a good cache, so its length does not betray it. The last case is
  // well formed and its stamps match, but it was made for blocks of 2 MiB; its wrong digests would
  // spoil the output if they were used.
  const struct {
    const char* name;
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "is truncated or damaged; it is ignored and written again"},
      {"garbage", std::string(good.size(), '\x5A'), "is truncated or damaged; it is ignored and written again"},
      {"empty", "", "is truncated or damaged; it is ignored and written again"},
      {"the version before", earlierVersion, "is of another version; it is ignored and written again"},
      {"a later version", laterVersion, "is of another version; it is ignored and written again"},
      {"another block size", CacheOfWrongDigests(paths, 2),
       "holds digests of another block size; it is ignored and written again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp.Write("scan.cache", c.bytes);
    {
      // The inner braces end this recorder before the second run, so that each run is counted by
      // itself.
      ReadRecorder reads(pub);
      CliRun run = Scan();
      EXPECT_EQ(run.status, cli::kExitOk);
      EXPECT_EQ(run.out, plain);
      EXPECT_EQ(run.err, Warning(c.problem));
      EXPECT_EQ(reads.Read(), kAll);
    }
    // The second run shows that the bad file was replaced: there is no warning, nothing is read,
    // and the output is still right.
    ReadRecorder reads(pub);
    CliRun again = Scan();
    EXPECT_EQ(again.out, plain);
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(reads.Read(), kNone);
  }
}

// The trade-off: a stamp that matches is trusted. --no-cache reads every file and
// writes the cache afresh.
TEST_F(CliCacheTest, NoCacheReadsEveryFileAndMendsACacheThatIsWrong) {
  const std::string plain = Scan(false).out;
  temp.Write("scan.cache", CacheOfWrongDigests({temp.Path("pub/sub/b.txt")}, 1));
  // The planted digest reaches the output, which shows that b.txt was not read: its stamp and the
  // block size of 1 both match.
  EXPECT_NE(Scan().out.find("0123456789ABCDEF0123456789ABCDEF"), std::string::npos);
  {
    ReadRecorder reads(pub);
    CliRun fresh = Scan(true, {"--no-cache"});
    EXPECT_EQ(fresh.out, plain);
    EXPECT_EQ(fresh.err, "");
    EXPECT_EQ(reads.Read(), kAll);
  }
  // An ordinary cached scan now gives the right output without a read, so the run with --no-cache
  // must have replaced the wrong entry.
  ReadRecorder reads(pub);
  EXPECT_EQ(Scan().out, plain);
  EXPECT_EQ(reads.Read(), kNone);
}

TEST_F(CliCacheTest, UnreadableAndRecentlyWrittenFilesAreNotKept) {
  const std::string plain = Scan(false).out;
  // Not passed to MakeOld, so its time is too recent for the cache to keep its digest.
  temp.Write("pub/sub/d.txt", "just written");
  {
    ReadRecorder failing(pub, {"c.bin"});
    CliRun cold = Scan();
    EXPECT_EQ(cold.status, cli::kExitFailure);
    // The path is relative to the root and written with a backslash, whatever the platform.
    EXPECT_NE(cold.err.find("unreadable sub\\c.bin\n"), std::string::npos);
  }
  ReadRecorder reads(pub);
  CliRun warm = Scan();
  EXPECT_EQ(warm.status, cli::kExitOk);
  // c.bin is read again because the failed read left no digest to keep, d.txt because it was too
  // new. The other two come from the cache.
  EXPECT_EQ(reads.Read(), (std::set<std::string>{"c.bin", "d.txt"}));
}

TEST_F(CliCacheTest, TheCacheIsNeverPartOfTheListNorTheListItself) {
  const std::string plain = Scan(false).out;
  // Moves the cache into the scanned tree. The first scan creates it there; the second finds it
  // present and must still leave it out of the list.
  cache = temp.Path("pub/sub/tree.cache");
  EXPECT_EQ(Scan().out, plain);
  ASSERT_TRUE(PathExists(cache));
  EXPECT_EQ(Scan().out, plain);

  const std::string list = temp.Path("list.xml");
  CliRun same = RunTool({"scan", pub, "--root", pub, "-o", list, "--cache", list});
  EXPECT_EQ(same.status, cli::kExitUsage);
  EXPECT_EQ(same.err, "tarvelo-cli scan: the list and the cache must be two files\n");
  EXPECT_FALSE(PathExists(list));
}

TEST_F(CliCacheTest, VerifyWithAWarmCacheReadsOnlyWhatChanged) {
  const std::string list = temp.Path("list.json");
  // Made without a cache, so that the verify below is the run that finds none and creates it.
  ASSERT_EQ(RunTool({"scan", pub, "--root", pub, "-o", list}).status, cli::kExitOk);
  const std::vector<std::string> verify = {"verify", list, "--root", pub, "--cache", cache, "--jobs", "1"};
  CliRun cold = RunTool(verify);
  EXPECT_EQ(cold.status, cli::kExitOk);
  EXPECT_EQ(cold.out, "summary: 3 ok, 0 changed, 0 missing\n");
  EXPECT_EQ(cold.err, "tarvelo-cli verify: the cache " + cache +
                          " does not exist yet; every file is digested and the cache written\n");
  {
    ReadRecorder reads(pub);
    CliRun warm = RunTool(verify);
    EXPECT_EQ(warm.out, cold.out);
    EXPECT_EQ(warm.err, "");
    EXPECT_EQ(reads.Read(), kNone);
  }
  // The new text is as long as the old, with a later time. Only a.txt is read again and found
  // changed, while the cached digests of the other two still count as ok.
  MakeOld(temp.Write("pub/a.txt", "ALPHA"), 1);
  ReadRecorder reads(pub);
  CliRun changed = RunTool(verify);
  EXPECT_EQ(changed.status, cli::kExitFailure);
  EXPECT_EQ(changed.out, "changed a.txt\nsummary: 2 ok, 1 changed, 0 missing\n");
  EXPECT_EQ(reads.Read(), std::set<std::string>{"a.txt"});
}

}  // namespace
}  // namespace tarvelo
