// The one scan as both front ends run it: the tool's processing run and tarvelo-cli scan
// make the same list of a tree.
#include "scan/scan_run.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "cli/cli.h"
#include "common/file_system.h"
#include "listfile/xml_list.h"
#include "app/processing/processing_run.h"
#include "tests/cli_run.h"
#include "tests/fake_ui_port.h"
#include "tests/ordinary_user.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

// Every event, in the order it came.
class RecordedScan : public ScanReport {
 public:
  void SkippedSpecialFile(const SourceFile& file) override { events.push_back("skipped " + file.relativeName); }
  void UnreadableFolder(const SourceFile& folder) override { events.push_back("unreadable " + folder.relativeName); }
  void UnusedExclude(ExcludeKind kind, const std::string& text) override {
    events.push_back(std::string(kind == ExcludeKind::Pattern ? "unused pattern " : "unused folder ") + text);
  }
  void CacheNotRead(CacheState state) override {
    events.push_back(state == CacheState::Missing ? "cache missing" : "cache not read");
  }
  void CacheNotWritten(CacheWriteProblem, CacheFileKind) override { events.push_back("cache not written"); }
  void RowStarting(const std::string& name) override { events.push_back("start " + name); }
  void RowDone(const FileEntry& row) override { events.push_back("row " + row.FileName + ' ' + row.MD5); }

  std::vector<std::string> events;
};

// The walk's events come first, in walk order, then the excludes that left nothing out,
// then the cache's, then each row; the rows come back in the same order.
TEST(RunScan, TellsTheWalkTheExcludesTheCacheAndEachRowInOrder) {
  testing::TempFolder temp;
  temp.Write("pub/a.txt", "abc");
  temp.Write("pub/b.log", "left out");
  temp.Write("pub/sub/c.txt", "");
  std::vector<std::string> walked = {"start a.txt", "row a.txt EC0405C5AEF93E771CD80E0DB180B88B", "start sub\\c.txt",
                                     "row sub\\c.txt D41D8CD98F00B204E9800998ECF8427E"};
#ifndef _WIN32
  ASSERT_NE(temp.MakeFifo("pub/sub/pipe"), "");
  walked.insert(walked.begin(), "skipped sub\\pipe");
#endif
  ScanRequest request;
  request.sources = {temp.Path("pub")};
  request.root = temp.Path("pub");
  request.excludePatterns = {"*.log", "*.nothing"};
  request.excludeFolderNames = {"none"};
  request.cache.file = temp.Path("scan.cache");
  for (int jobs : {1, 3}) {
    request.jobs = jobs;
    RecordedScan report;
    ScanResult result = RunScan(request, report);
    std::vector<std::string> expected = walked;
    const size_t walkEvents = expected.size() - 4;
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(walkEvents),
                    {"unused pattern *.nothing", "unused folder none", "cache missing"});
    EXPECT_EQ(report.events, expected) << "jobs " << jobs;
    ASSERT_EQ(result.rows.size(), 2u);
    EXPECT_EQ(result.rows[1].FileName, "sub\\c.txt");
    EXPECT_EQ(result.excludedFiles, 1u);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.digests.read, 2u);
    // Files this new are not kept yet, so the next run misses the cache again.
    RemoveFile(*request.cache.file);
  }
}

// The walk runs while the caller's thread pumps: a walk held up (here by its filter,
// as a slow disk would) is seen counting the files it found, and a pump that says stop
// ends it without a row.
class WalkWatch : public ScanReport {
 public:
  void SetProgress(const WorkProgress& progress) override {
    std::lock_guard lock(mutex);
    if (progress.walking) walking.push_back(progress.done);
    seen.notify_all();
  }
  bool Pump() override { return ++pumps <= stopAfter; }
  // The walk's filter: waits until the caller has been seen telling the walk's figures.
  bool HoldUntilTold(const std::string&) {
    std::unique_lock lock(mutex);
    seen.wait_for(lock, std::chrono::seconds(10), [this] { return !walking.empty(); });
    return false;
  }

  std::mutex mutex;
  std::condition_variable seen;
  std::vector<int64_t> walking;
  int pumps = 0;
  int stopAfter = 1 << 30;
};

TEST(RunScan, TellsHowManyFilesTheWalkFoundWhileItWalks) {
  testing::TempFolder temp;
  temp.Write("pub/a.txt", "abc");
  temp.Write("pub/sub/b.txt", "b");
  for (const bool stop : {false, true}) {
    WalkWatch report;
    if (stop) report.stopAfter = 0;
    ScanRequest request;
    request.sources = {temp.Path("pub")};
    request.root = temp.Path("pub");
    request.leaveOut = [&report](const std::string& path) { return report.HoldUntilTold(path); };
    ScanResult result = RunScan(request, report);
    ASSERT_FALSE(report.walking.empty()) << stop;
    for (int64_t found : report.walking) EXPECT_LE(found, 2) << stop;
    EXPECT_EQ(result.stopped, stop);
    EXPECT_EQ(result.rows.size(), stop ? 0u : 2u);
  }
}

#ifndef _WIN32
// A pipe, a file the user may not read and folders within folders: the tool's rows,
// saved with the list's writer, are the CLI's list byte for byte, each on one thread
// and on several.
TEST(ScanFrontEnds, TheToolAndTheCliListATreeByteForByteAlike) {
  testing::TempFolder temp;
  temp.Write("pub/a.txt", "abc");
  temp.WriteRepeated("pub/sub/deep/big.bin", 'b', 3 * 1048576 + 17);
  temp.Write("pub/sub/deep/x.txt", "x");
  temp.Write("pub/sub/z.txt", "");
  ASSERT_NE(temp.MakeFifo("pub/sub/pipe"), "");
  const std::string locked = temp.Write("pub/sub/locked.bin", "secret");
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  const std::string pub = temp.Path("pub");
  testing::ScopedOrdinaryUser user(pub);
  if (!user.failure().empty()) GTEST_SKIP() << user.failure();

  for (const char* jobs : {"1", "3"}) {
    testing::CliRun cli = testing::RunTool({"scan", pub, "--root", pub, "--jobs", jobs, "--allow-unreadable"});
    ASSERT_EQ(cli.status, cli::kExitOk) << cli.err;
    ASSERT_NE(cli.out.find("locked.bin\" MD5=\"\" Size=\"0\""), std::string::npos) << cli.out;

    AppState state;
    testing::FakeUiPort port;
    ProcessSources(state, port, {pub}, pub, std::stoi(jobs));
    const std::optional<std::string> tool = FormatXmlList(state.entries);
    ASSERT_TRUE(tool);
    EXPECT_EQ(*tool, cli.out) << "jobs " << jobs;
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_NE(port.messages[0].text.find("sub\\pipe"), std::string::npos) << port.messages[0].text;
    EXPECT_NE(port.messages[0].text.find("sub\\locked.bin"), std::string::npos) << port.messages[0].text;
  }
}
#endif

}  // namespace
}  // namespace tarvelo
