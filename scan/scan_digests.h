// The digest stage of a scan. A file whose stamp the cache holds is taken from it; the
// others are read on the threads while the caller takes the results in order; the cache
// is written again at the end when the run changed it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "digest/digest_cache.h"
#include "digest/lane_digest.h"
#include "digest/parallel_digest.h"
#include "scan/scan_report.h"

namespace tarvelo {

struct DigestCacheUse {
  std::optional<std::string> file;  // none: every file is read and nothing is kept
  bool ignoreContents = false;      // every file is read, the cache written afresh
  // The bytes left out of the front of every path in the cache. A folder's own cache
  // names its files from the folder, so that it serves however the folder is spelled
  // (relative, absolute, another case on Windows) and wherever it is moved.
  size_t keyFrom = 0;
};

// A cache as read before a run, which may happen on another thread while the tree is
// walked: nothing in it is told to a report yet.
struct LoadedDigestCache {
  CacheState state = CacheState::Missing;
  DigestCache known;
};

// Reads the cache the use names; a use without a cache, or one that ignores its
// contents, reads nothing.
LoadedDigestCache LoadDigestCache(const DigestCacheUse& cache);

struct DigestCounts {
  size_t read = 0;       // files opened and read for their digest
  size_t fromCache = 0;  // files whose digest the cache vouched for
};

class ScanDigests {
 public:
  // paths must outlive it. Takes the cache loaded from cache's file and asks the stamps;
  // it tells report nothing, so it may be made on another thread. countBytes adds up the
  // bytes to read for the progress, one question to the file system per file to read.
  ScanDigests(const std::vector<std::string>& paths, const DigestCacheUse& cache, LoadedDigestCache loaded,
              int jobs, bool countBytes, ScanReport& report);
  ~ScanDigests();
  ScanDigests(const ScanDigests&) = delete;
  ScanDigests& operator=(const ScanDigests&) = delete;

  // Tells report when the cache could not be read, then starts the threads; without
  // any, hashes everything on this one, pumping between blocks. False once a pump said
  // stop.
  bool Start();
  // Waits for path i's digest, pumping and telling the progress meanwhile. False once a
  // pump said stop.
  bool WaitFor(size_t i);
  // A digest that is in; an unreadable file's is empty with size 0.
  FileDigest Take(size_t i);
  // After the last Take: the final progress, and the cache written when it changed.
  void Finish();
  DigestCounts Counts() const { return counts_; }

 private:
  void TellProgress(bool now);

  const std::vector<std::string>& paths_;
  const DigestCacheUse& cache_;
  ScanReport& report_;
  int jobs_;
  int64_t settledBefore_ = 0;
  CacheState cacheState_ = CacheState::Missing;
  bool cacheChanges_ = false;  // known before any Take when every file is a hit
  bool tellCacheNotRead_ = false;
  std::optional<CachedDigestRun> run_;  // with a cache
  std::vector<std::string> misses_;     // the paths to read, with a cache that holds some
  std::vector<size_t> missOf_;          // per path, its place among the paths read
  int64_t bytesToRead_ = 0;
  int64_t bytesRead_ = 0;  // of the files read whose digests were taken
  std::unique_ptr<LaneDigestWork> work_;
  std::unique_ptr<DigestWorkers> workers_;
  std::chrono::steady_clock::time_point lastProgress_;
  DigestCounts counts_;
};

}  // namespace tarvelo
