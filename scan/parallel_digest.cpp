/*
 * Hashes a list of files through one shared LaneDigestWork. Worker threads do the hashing while
 * the caller waits and reports progress; with jobs at most 1, or when no thread could be started,
 * the calling thread hashes and reports between blocks. The results are taken by index after the
 * workers are joined.
 */
#include "scan/parallel_digest.h"

#include <chrono>
#include <system_error>

#include "scan/feature_digest.h"

namespace tarvelo {
namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(100);

using Clock = std::chrono::steady_clock;

// Calls the progress callback at most once per interval.
class ProgressTicker {
 public:
  explicit ProgressTicker(const DigestProgressCallback& progress) : progress_(progress) {}

  void MaybeTick(const DigestProgress& snapshot) {
    if (!progress_) return;
    Clock::time_point now = Clock::now();
    if (now - last_ < kProgressInterval) return;
    last_ = now;
    progress_(snapshot);
  }

 private:
  const DigestProgressCallback& progress_;
  Clock::time_point last_ = Clock::now();
};

}  // namespace

DigestWorkers::DigestWorkers(LaneDigestWork& work, int jobs) : work_(work) {
  for (int i = 0; i < jobs; ++i) {
    try {
      threads_.emplace_back([&work] { work.Work(); });
    } catch (const std::system_error&) {
      // A refused thread ends the loop but keeps those already running, so jobs is an upper limit.
      break;
    }
  }
}

DigestWorkers::~DigestWorkers() {
  // Stop comes before the joins, which block until every Work() has returned; the threads hold a
  // reference to work, so it must outlive them.
  work_.Stop();
  for (std::thread& thread : threads_) thread.join();
}

int DefaultDigestJobs() {
  unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

std::vector<FileDigest> DigestFiles(const std::vector<std::string>& paths, int jobs,
                                    const DigestProgressCallback& progress, std::optional<int> blockSizeMiB) {
  if (blockSizeMiB && (*blockSizeMiB < 1 || *blockSizeMiB > kMaxBlockSizeMiB)) {
    // No file is opened here: each path gets an empty digest and size 0.
    return std::vector<FileDigest>(paths.size());
  }
  LaneDigestWork work(paths, static_cast<int64_t>(blockSizeMiB.value_or(1)) * kMebibyte);
  {
    DigestWorkers workers(work, jobs > 1 && !paths.empty() ? jobs : 0);
    if (workers.Started()) {
      while (!work.WaitForAll(kProgressInterval)) {
        if (progress) progress(work.Progress());
      }
    } else {
      // The calling thread reports between the blocks it reads.
      ProgressTicker ticker(progress);
      work.Work([&] {
        ticker.MaybeTick(work.Progress());
        return true;
      });
    }
  }
  std::vector<FileDigest> results(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) results[i] = work.Take(i);
  return results;
}

}  // namespace tarvelo
