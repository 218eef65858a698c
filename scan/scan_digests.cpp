#include "scan/scan_digests.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "common/file_system.h"
#include "common/run_shares.h"

namespace tarvelo {
namespace {

// A file written this recently may change again within the same tick of a coarse clock
// (FAT keeps two seconds) without a new time, so its digest is not kept yet.
constexpr int64_t kSettleSeconds = 3;
// Short enough that a window never seems stuck while a large file is hashed.
constexpr auto kPumpInterval = std::chrono::milliseconds(30);
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
constexpr size_t kFromCache = static_cast<size_t>(-1);
// Fewer files than this a share are asked about on fewer threads.
constexpr size_t kFilesPerShare = 256;

// The files' lengths added up, asked on up to jobs threads: one question to the file
// system a file, which under Wine takes a tenth of a millisecond.
int64_t TotalLength(const std::vector<std::string>& paths, int jobs) {
  const int shares = static_cast<int>(std::clamp<size_t>(paths.size() / kFilesPerShare, 1, std::max(jobs, 1)));
  std::vector<int64_t> totals(static_cast<size_t>(shares), 0);
  RunShares(shares, [&](int share) {
    for (size_t i = static_cast<size_t>(share); i < paths.size(); i += static_cast<size_t>(shares)) {
      int64_t length = 0;
      if (GetFileLength(paths[i], length)) totals[static_cast<size_t>(share)] += length;
    }
  });
  return std::accumulate(totals.begin(), totals.end(), int64_t{0});
}

}  // namespace

LoadedDigestCache LoadDigestCache(const DigestCacheUse& cache) {
  LoadedDigestCache loaded;
  if (cache.file && !cache.ignoreContents) loaded.state = ReadDigestCache(*cache.file, kListBlockSize, loaded.known);
  return loaded;
}

ScanDigests::ScanDigests(const std::vector<std::string>& paths, const DigestCacheUse& cache,
                         LoadedDigestCache loaded, int jobs, bool countBytes, ScanReport& report)
    : paths_(paths),
      cache_(cache),
      report_(report),
      jobs_(jobs),
      cacheState_(loaded.state) {
  const std::vector<std::string>* toRead = &paths;
  if (cache.file) {
    settledBefore_ = CurrentFileTime() - kSettleSeconds * kFileTimeUnitsPerSecond;
    tellCacheNotRead_ = !cache.ignoreContents && cacheState_ != CacheState::Read;
    // The cache as read is let go once its digests are looked up: what is written back
    // comes from the run.
    const DigestCache known = std::move(loaded.known);
    run_ = LookUpDigests(paths, known, jobs, cache.keyFrom);
    // When every file is read the paths themselves are the ones to read, not a copy.
    if (run_->toDigest.size() != paths.size()) {
      misses_ = PathsToDigest(paths, *run_);
      toRead = &misses_;
    }
    missOf_.assign(paths.size(), kFromCache);
    for (size_t k = 0; k < run_->toDigest.size(); ++k) missOf_[run_->toDigest[k]] = k;
    cacheChanges_ = cacheState_ != CacheState::Read || RunChangesCache(*run_, known, settledBefore_);
  }
  counts_.read = toRead->size();
  counts_.fromCache = paths.size() - toRead->size();
  if (countBytes) bytesToRead_ = TotalLength(*toRead, jobs);
  work_ = std::make_unique<LaneDigestWork>(*toRead);
}

ScanDigests::~ScanDigests() = default;

bool ScanDigests::Start() {
  if (tellCacheNotRead_) report_.CacheNotRead(cacheState_);
  TellProgress(true);
  workers_ = std::make_unique<DigestWorkers>(*work_, counts_.read > 0 ? jobs_ : 0);
  if (workers_->Started()) return true;
  // No thread to be had: this one hashes, pumping between blocks.
  work_->Work([this] {
    TellProgress(false);
    return report_.Pump();
  });
  return !work_->Stopped();
}

bool ScanDigests::WaitFor(size_t i) {
  if (run_ && missOf_[i] == kFromCache) return true;
  const size_t k = run_ ? missOf_[i] : i;
  while (!work_->WaitFor(k, kPumpInterval)) {
    TellProgress(false);
    if (!report_.Pump()) return false;
  }
  TellProgress(false);
  return true;
}

FileDigest ScanDigests::Take(size_t i) {
  if (!run_) {
    FileDigest digest = work_->Take(i);
    bytesRead_ += digest.size;
    return digest;
  }
  if (missOf_[i] == kFromCache) {
    // A cache that stays as it is needs the run's digests no more.
    return cacheChanges_ ? run_->digests[i] : std::move(run_->digests[i]);
  }
  // Kept in the run as well: the cache written afterwards holds it.
  run_->digests[i] = work_->Take(missOf_[i]);
  bytesRead_ += run_->digests[i].size;
  return run_->digests[i];
}

void ScanDigests::Finish() {
  const auto files = static_cast<int64_t>(counts_.read);
  report_.SetProgress(WorkProgress{files, files, bytesRead_, bytesToRead_});
  if (!run_) return;
  if (!cacheChanges_) return;
  const std::string bytes = EncodeRunCache(paths_, *run_, settledBefore_, kListBlockSize, cache_.keyFrom);
  // Asked again: the file may have become something else while the run read.
  const CacheFileKind found = InspectCacheFile(*cache_.file);
  if (!MayReplaceWithCache(found)) {
    report_.CacheNotWritten(CacheWriteProblem::NoLongerReplaceable, found);
  } else if (static_cast<int64_t>(bytes.size()) > kMaxDigestCacheBytes) {
    report_.CacheNotWritten(CacheWriteProblem::TooLarge, found);
  } else if (!WriteFileReplacing(*cache_.file, bytes)) {
    report_.CacheNotWritten(CacheWriteProblem::WriteFailed, found);
  }
}

void ScanDigests::TellProgress(bool now) {
  const auto at = std::chrono::steady_clock::now();
  if (!now && at - lastProgress_ < kProgressInterval) return;
  lastProgress_ = at;
  WorkProgress progress = work_->Progress();
  progress.bytesTotal = bytesToRead_;
  report_.SetProgress(progress);
}

}  // namespace tarvelo
