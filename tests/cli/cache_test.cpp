#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>

#include "tests/minisign_tool.h"
#endif

#include "cli/cli.h"
#include "common/file_system.h"
#include "digest/digest_cache.h"
#include "tests/cli_run.h"
#include "tests/cli_scan_summary.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::ErrBeforeSummary;
using testing::PathFromUtf8;
using testing::RunTool;

// Which files of a tree are read while it lives, by file name; reads of the ones named
// in failing fail as a failing disk's would. The cache and the list lie outside the tree.
class ReadRecorder {
 public:
  explicit ReadRecorder(std::string tree, std::set<std::string> failing = {})
      : fault_([this, tree = std::move(tree), failing = std::move(failing)](const std::string& path, int64_t) {
          if (path.rfind(tree, 0) != 0) return false;
          std::string name = testing::PathToUtf8(PathFromUtf8(path).filename());
          std::lock_guard<std::mutex> lock(mutex_);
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
  testing::ScopedReadFault fault_;
};

// The runs of these tests stand a minute after the present: a file's change time cannot be
// set back, so this is how a file the test just made counts as settled.
constexpr std::chrono::minutes kRunsLater{1};

// Files written an hour ago (plus offset seconds), long enough for the cache to keep them.
void MakeOld(const std::string& path, int offsetSeconds = 0) {
  auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1) + std::chrono::seconds(offsetSeconds);
  std::filesystem::last_write_time(PathFromUtf8(path), when);
}

// A file written just now by the clock of the runs.
void MakeRecent(const std::string& path) {
  std::filesystem::last_write_time(PathFromUtf8(path), std::filesystem::file_time_type::clock::now() + kRunsLater);
}

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  EXPECT_TRUE(GetFileStamp(path, stamp)) << path;
  return stamp;
}

// The latest change time of the files under a folder.
int64_t LatestChange(const std::string& folder) {
  int64_t latest = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(PathFromUtf8(folder))) {
    if (entry.is_regular_file()) latest = std::max(latest, StampOf(testing::PathToUtf8(entry.path())).changed);
  }
  return latest;
}

const std::set<std::string> kNone;
const std::set<std::string> kAll = {"a.txt", "b.txt", "c.bin"};

class CliCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::string path : {temp.Write("pub/a.txt", "alpha"), temp.Write("pub/sub/b.txt", "bravo"),
                             temp.WriteRepeated("pub/sub/c.bin", 'c', 1048576 + 5)}) {
      MakeOld(path);
    }
    pub = temp.Path("pub");
    cache = temp.Path("scan.cache");
  }

  // What a test does to the tree after a cached run gets a change time of its own, as it
  // would in a run that did not stand later than the present.
  void LetTheClockPass(const std::string& folder) const {
    ASSERT_TRUE(testing::WaitForChangeTimePast(temp, LatestChange(folder)));
  }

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
  testing::ScopedFileClockShift runsLater{std::chrono::duration_cast<std::chrono::seconds>(kRunsLater).count() *
                                          kFileTimeUnitsPerSecond};
  std::string pub;
  std::string cache;
};

TEST_F(CliCacheTest, ColdWarmAndNoCacheGiveTheSameBytesAndAWarmRunReadsNoFile) {
  CliRun plain = Scan(false);
  ASSERT_EQ(plain.status, cli::kExitOk);

  CliRun cold = Scan();
  EXPECT_EQ(cold.status, cli::kExitOk);
  EXPECT_EQ(cold.out, plain.out);
  EXPECT_EQ(ErrBeforeSummary(cold.err), Warning("does not exist yet; every file is digested and the cache written"));
  const FileStamp written = StampOf(cache);

  for (const char* jobs : {"1", "3"}) {
    // A cache written again now would get a later change time, whatever index it got.
    LetTheClockPass(temp.Path());
    ReadRecorder reads(pub);
    CliRun warm = Scan(true, {"--jobs", jobs});
    EXPECT_EQ(warm.status, cli::kExitOk);
    EXPECT_EQ(warm.out, plain.out);
    EXPECT_EQ(ErrBeforeSummary(warm.err), "");
    EXPECT_EQ(reads.Read(), kNone);
    // Nothing changed, so the cache was not written again.
    EXPECT_EQ(StampOf(cache), written) << "jobs " << jobs;
  }
}

TEST_F(CliCacheTest, AFileWrittenAgainWithANewTimeIsReadAgain) {
  const std::string before = Scan().out;
  MakeOld(temp.Write("pub/sub/b.txt", "BRAVO"), 1);

  ReadRecorder reads(pub);
  CliRun warm = Scan();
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
  const timespec times[2] = {info.st_atim, info.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, replacement.c_str(), times, 0), 0);
  FileStamp oldStamp, newStamp;
  ASSERT_TRUE(GetFileStamp(old, oldStamp));
  ASSERT_TRUE(GetFileStamp(replacement, newStamp));
  ASSERT_EQ(newStamp.size, oldStamp.size);
  ASSERT_EQ(newStamp.modified, oldStamp.modified);
  ASSERT_NE(newStamp.identity, oldStamp.identity);
  std::filesystem::rename(replacement, old);

  ReadRecorder reads(pub);
  CliRun warm = Scan();
  EXPECT_EQ(reads.Read(), std::set<std::string>{"b.txt"});
  EXPECT_EQ(warm.out, Scan(false).out);
  EXPECT_NE(warm.out, before);
}
#endif

// Stamps of the fixture's files with a digest no file has.
std::string CacheOfWrongDigests(const std::vector<std::string>& paths, BlockSize blockSize) {
  std::vector<std::pair<std::string, CachedDigest>> entries;
  for (const std::string& path : paths) {
    FileStamp stamp;
    EXPECT_TRUE(GetFileStamp(path, stamp));
    entries.push_back({path, {stamp, "0123456789ABCDEF0123456789ABCDEF"}});
  }
  return EncodeDigestCache(entries, blockSize);
}

TEST_F(CliCacheTest, AnUnusableCacheCostsOneWarningAndIsWrittenAgain) {
  const std::string plain = Scan(false).out;
  Scan();
  const std::string good = testing::ReadBytes(cache);
  // The versions before this one kept fewer times and summed their bytes otherwise; a later
  // one may lay them out anew.
  std::string earlierVersion = good, laterVersion = good;
  earlierVersion[8] = static_cast<char>(good[8] - 1);
  laterVersion[8] = static_cast<char>(good[8] + 1);
  const std::vector<std::string> paths = {temp.Path("pub/a.txt"), temp.Path("pub/sub/b.txt"),
                                          temp.Path("pub/sub/c.bin")};
  const struct {
    const char* name;
    std::string bytes;
    std::string problem;
    int64_t sparseLength = 0;  // the file made that long, sparse
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "is truncated or damaged; it is ignored and written again"},
      {"garbage after the header", good.substr(0, 12) + std::string(good.size() - 12, '\x5A'),
       "is truncated or damaged; it is ignored and written again"},
      {"empty", "", "is truncated or damaged; it is ignored and written again"},
      {"the version before", earlierVersion, "is of another version; it is ignored and written again"},
      {"a later version", laterVersion, "is of another version; it is ignored and written again"},
      {"another block size", CacheOfWrongDigests(paths, BlockSize::Mebibytes(2)),
       "holds digests of another block size; it is ignored and written again"},
      {"beyond the bound", good,
       "is larger than the " + std::to_string(kMaxDigestCacheBytes >> 20) +
           " MiB a cache may hold; it is ignored and written again",
       kMaxDigestCacheBytes + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp.Write("scan.cache", c.bytes);
    if (c.sparseLength > 0) std::filesystem::resize_file(PathFromUtf8(cache), static_cast<uintmax_t>(c.sparseLength));
    {
      ReadRecorder reads(pub);
      CliRun run = Scan();
      EXPECT_EQ(run.status, cli::kExitOk);
      EXPECT_EQ(run.out, plain);
      EXPECT_EQ(ErrBeforeSummary(run.err), Warning(c.problem));
      EXPECT_EQ(reads.Read(), kAll);
    }
    ReadRecorder reads(pub);
    CliRun again = Scan();
    EXPECT_EQ(again.out, plain);
    EXPECT_EQ(ErrBeforeSummary(again.err), "");
    EXPECT_EQ(reads.Read(), kNone);
  }
}

// The trade-off: a stamp that matches is trusted. --no-cache reads every file and
// writes the cache afresh.
TEST_F(CliCacheTest, NoCacheReadsEveryFileAndMendsACacheThatIsWrong) {
  const std::string plain = Scan(false).out;
  temp.Write("scan.cache", CacheOfWrongDigests({temp.Path("pub/sub/b.txt")}, kListBlockSize));
  EXPECT_NE(Scan().out.find("0123456789ABCDEF0123456789ABCDEF"), std::string::npos);
  {
    ReadRecorder reads(pub);
    CliRun fresh = Scan(true, {"--no-cache"});
    EXPECT_EQ(fresh.out, plain);
    EXPECT_EQ(ErrBeforeSummary(fresh.err), "");
    EXPECT_EQ(reads.Read(), kAll);
  }
  ReadRecorder reads(pub);
  EXPECT_EQ(Scan().out, plain);
  EXPECT_EQ(reads.Read(), kNone);
}

TEST_F(CliCacheTest, UnreadableAndRecentlyWrittenFilesAreNotKept) {
  const std::string plain = Scan(false).out;
  MakeRecent(temp.Write("pub/sub/d.txt", "just written"));
  {
    ReadRecorder failing(pub, {"c.bin"});
    CliRun cold = Scan();
    EXPECT_EQ(cold.status, cli::kExitFailure);
    EXPECT_NE(cold.err.find("unreadable sub\\c.bin\n"), std::string::npos);
  }
  ReadRecorder reads(pub);
  CliRun warm = Scan();
  EXPECT_EQ(warm.status, cli::kExitOk);
  EXPECT_EQ(reads.Read(), (std::set<std::string>{"c.bin", "d.txt"}));
}

TEST_F(CliCacheTest, TheCacheIsNeverPartOfTheListNorTheListItself) {
  const std::string plain = Scan(false).out;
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
  ASSERT_EQ(RunTool({"scan", pub, "--root", pub, "-o", list}).status, cli::kExitOk);
  const std::vector<std::string> verify = {"verify", list, "--root", pub, "--cache", cache, "--jobs", "1"};
  CliRun cold = RunTool(verify);
  EXPECT_EQ(cold.status, cli::kExitOk);
  EXPECT_EQ(cold.out, "summary: 3 ok, 0 changed, 0 missing, "
                      "0 unreadable, 0 duplicate, 0 unsafe, 0 excluded, 0 extra, 0 unreadable folders\n");
  EXPECT_EQ(cold.err, "tarvelo-cli verify: the cache " + cache +
                          " does not exist yet; every file is digested and the cache written\n");
  {
    ReadRecorder reads(pub);
    CliRun warm = RunTool(verify);
    EXPECT_EQ(warm.out, cold.out);
    EXPECT_EQ(warm.err, "");
    EXPECT_EQ(reads.Read(), kNone);
  }
  MakeOld(temp.Write("pub/a.txt", "ALPHA"), 1);
  ReadRecorder reads(pub);
  CliRun changed = RunTool(verify);
  EXPECT_EQ(changed.status, cli::kExitFailure);
  EXPECT_EQ(changed.out, "changed a.txt\nsummary: 2 ok, 1 changed, 0 missing, "
                         "0 unreadable, 0 duplicate, 0 unsafe, 0 excluded, 0 extra, 0 unreadable folders\n");
  EXPECT_EQ(reads.Read(), std::set<std::string>{"a.txt"});
}

// An updater started from another folder, or by a program that names its own folder
// another way, still finds the digests the last run kept; so does one whose install was
// moved. The tree's own state files are left out of what is counted as read.
TEST_F(CliCacheTest, AnInstallFolderKeepsItsDigestsHoweverItIsNamedAndWhereverItMoves) {
  const std::string list = temp.Path("list.json");
  ASSERT_EQ(RunTool({"scan", pub, "--root", pub, "-o", list}).status, cli::kExitOk);
  const auto update = [&](const std::string& folder) {
    ReadRecorder reads(folder);
    CliRun run = RunTool({"update", folder, "--list", list, "--jobs", "1"});
    EXPECT_EQ(run.status, cli::kExitOk) << run.err;
    EXPECT_EQ(run.out, "up to date\n");
    std::set<std::string> read;
    std::ranges::set_intersection(reads.Read(), kAll, std::inserter(read, read.end()));
    return read;
  };
  EXPECT_EQ(update(pub), kAll);
  for (const std::string& spelling : {pub + "/", temp.Path("pub/sub/../../pub")}) {
    EXPECT_EQ(update(spelling), kNone) << spelling;
  }
  std::filesystem::rename(PathFromUtf8(pub), temp.path() / "moved");
  EXPECT_EQ(update(temp.Path("moved")), kNone);
}

// Whatever keeps a file's name, size, time of last write and index while its bytes change:
// the change time still moves, and the file is read again by scan and verify alike.
TEST_F(CliCacheTest, AFileChangedWithItsTimeRestoredIsReadAgain) {
  const std::string list = temp.Path("list.json");
  ASSERT_EQ(RunTool({"scan", pub, "--root", pub, "-o", list}).status, cli::kExitOk);
  const std::string b = temp.Path("pub/sub/b.txt");
  const struct {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"rewritten in place", [&] { temp.Write("pub/sub/b.txt", "BRAVO"); }},
      // rm x.bin; printf BBBB > .x.tmp; touch -d ... .x.tmp; mv .x.tmp x.bin
      {"removed, and a new file renamed into its place",
       [&] {
         std::filesystem::remove(PathFromUtf8(b));
         std::filesystem::rename(PathFromUtf8(temp.Write("pub/sub/.b.tmp", "BRAVO")), PathFromUtf8(b));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp.Write("pub/sub/b.txt", "bravo");
    MakeOld(b);
    const auto restored = std::filesystem::last_write_time(PathFromUtf8(b));
    std::filesystem::remove(PathFromUtf8(cache));
    const std::string before = Scan().out;
    const std::vector<std::string> verify = {"verify", list, "--root", pub, "--cache", cache + ".verify"};
    std::filesystem::remove(PathFromUtf8(cache + ".verify"));
    ASSERT_EQ(RunTool(verify).status, cli::kExitOk);
    {
      ReadRecorder reads(pub);
      ASSERT_EQ(Scan().out, before);
      ASSERT_EQ(RunTool(verify).status, cli::kExitOk);
      ASSERT_EQ(reads.Read(), kNone) << "the caches are warm";
    }
    LetTheClockPass(pub);
    const FileStamp old = StampOf(b);
    c.change();
    std::filesystem::last_write_time(PathFromUtf8(b), restored);
    const FileStamp now = StampOf(b);
    ASSERT_EQ(now.size, old.size);
    ASSERT_EQ(now.modified, old.modified);

    CliRun scan, verified;
    {
      ReadRecorder reads(pub);
      scan = Scan();
      verified = RunTool(verify);
      EXPECT_EQ(reads.Read(), std::set<std::string>{"b.txt"});
    }
    EXPECT_EQ(scan.out, Scan(false).out);
    EXPECT_NE(scan.out, before);
    EXPECT_EQ(verified.status, cli::kExitFailure);
    EXPECT_EQ(verified.out, "changed sub\\b.txt\nsummary: 2 ok, 1 changed, 0 missing, "
                            "0 unreadable, 0 duplicate, 0 unsafe, 0 excluded, 0 extra, 0 unreadable folders\n");
  }
}

#ifndef _WIN32
// Release pipelines unpack their trees with tar, which restores each file's time of last
// write; a file system hands the index of a deleted file to the next one made.
TEST_F(CliCacheTest, TwoTarReleasesWithRestoredTimesNeverShareADigest) {
  if (std::system("tar --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "tar is not installed";
  // One size for all: an index handed to another name of the tree matches it too.
  auto pack = [&](const std::string& release, char fill) {
    for (const char* name : {"app.exe", "readme.txt", "data/lib.dll", "data/table.bin"}) {
      temp.Write("stage/" + release + "/app/" + name, std::string(3000, fill++));
    }
    const std::string tar = temp.Path(release + ".tar");
    const std::string command = "tar -C " + testing::ShellQuoted(temp.Path("stage/" + release)) +
                                " --mtime='2024-03-01 12:00' -cf " + testing::ShellQuoted(tar) + " app";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return tar;
  };
  const std::string v1 = pack("v1", 'a'), v2 = pack("v2", 'A');
  const std::string rel = temp.MakeFolder("rel"), app = temp.Path("rel/app");
  auto unpack = [&](const std::string& tar, const std::string& how) {
    const std::string command = how + "tar -C " + testing::ShellQuoted(rel) + " --overwrite -xf " +
                                testing::ShellQuoted(tar);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  };
  auto scan = [&](bool withCache) {
    std::vector<std::string> args = {"scan", app, "--root", app};
    if (withCache) args.insert(args.end(), {"--cache", cache});
    return RunTool(args).out;
  };
  const std::string list = temp.Path("v1.xml");
  const std::vector<std::string> verify = {"verify", list, "--root", app, "--cache", cache + ".verify"};
  const struct {
    const char* name;
    std::string how;
  } cases[] = {
      {"v2 unpacked after v1 was removed", "rm -rf " + testing::ShellQuoted(app) + " && "},
      {"v2 unpacked over v1, file by file", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(PathFromUtf8(app));
    std::filesystem::remove(PathFromUtf8(cache));
    std::filesystem::remove(PathFromUtf8(cache + ".verify"));
    unpack(v1, "");
    ASSERT_EQ(RunTool({"scan", app, "--root", app, "-o", list}).status, cli::kExitOk);
    const std::string first = scan(true);
    ASSERT_EQ(first, scan(false));
    ASSERT_EQ(RunTool(verify).status, cli::kExitOk);
    {
      ReadRecorder reads(app);
      ASSERT_EQ(scan(true), first);
      ASSERT_EQ(RunTool(verify).status, cli::kExitOk);
      ASSERT_EQ(reads.Read(), kNone) << "the caches are warm";
    }
    LetTheClockPass(app);
    unpack(v2, c.how);

    const std::string second = scan(true);
    EXPECT_EQ(second, scan(false));
    EXPECT_NE(second, first);
    CliRun verified = RunTool(verify);
    EXPECT_EQ(verified.status, cli::kExitFailure);
    EXPECT_EQ(verified.out,
              "changed app.exe\nchanged readme.txt\nchanged data\\lib.dll\nchanged data\\table.bin\n"
              "summary: 0 ok, 4 changed, 0 missing, "
              "0 unreadable, 0 duplicate, 0 unsafe, 0 excluded, 0 extra, 0 unreadable folders\n");
  }
}
#endif

// The cache file is the one file these commands write besides the list: a name given by
// mistake must cost nothing. Only a missing or empty file or a cache is replaced.
TEST_F(CliCacheTest, ACacheNamedForAnythingButACacheStopsTheCommandBeforeAnyWork) {
  const std::string list = temp.Path("list.json");
  ASSERT_EQ(RunTool({"scan", pub, "--root", pub, "-o", list}).status, cli::kExitOk);
  const std::string program = temp.Write("pub/app.exe", std::string("MZ\x90\0program", 10));
  const struct {
    std::string path;
    std::string problem;
  } targets[] = {
      {program, "is a file of other content, not a cache; it is left as it is"},
      {temp.Write("old-list.xml", std::string(4096, 'Z')), "is a file of other content, not a cache; it is left as it is"},
      {temp.MakeFolder("folder"), "is a folder; a cache is a file"},
#ifndef _WIN32
      {temp.MakeFifo("pipe"), "is a device, a pipe or a socket; a cache is a regular file"},
      {temp.MakeSocket("socket"), "is a device, a pipe or a socket; a cache is a regular file"},
#endif
  };
  for (const auto& target : targets) {
    const FileKind kind = GetFileKind(target.path);
    const std::string bytes = kind == FileKind::RegularFile ? testing::ReadBytes(target.path) : "";
    const std::vector<std::string> commands[] = {
        {"scan", pub, "--root", pub, "--cache", target.path},
        {"scan", pub, "--root", pub, "--no-cache", "--cache", target.path},
        {"verify", list, "--root", pub, "--cache", target.path},
    };
    for (const std::vector<std::string>& args : commands) {
      SCOPED_TRACE(target.path + " through " + args[0] + (args[4] == "--no-cache" ? " --no-cache" : ""));
#ifdef _WIN32
      CliRun run = RunTool(args);
#else
      // A check that opened the pipe to read it would wait here for a writer.
      CliRun run = testing::RunToolInChild(args, 20);
#endif
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err, "tarvelo-cli " + args[0] + ": the cache " + target.path + ' ' + target.problem + '\n');
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(GetFileKind(target.path), kind);
      if (kind == FileKind::RegularFile) {
        EXPECT_EQ(testing::ReadBytes(target.path), bytes);
      }
    }
  }
  // An empty file, as mktemp leaves one, takes the cache.
  cache = temp.Write("made-by-mktemp", "");
  CliRun run = Scan();
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(ErrBeforeSummary(run.err), Warning("is truncated or damaged; it is ignored and written again"));
  DigestCache written;
  EXPECT_EQ(ReadDigestCache(cache, kListBlockSize, written), CacheState::Read);
}

}  // namespace
}  // namespace tarvelo
