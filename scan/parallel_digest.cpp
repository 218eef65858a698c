#include "scan/parallel_digest.h"

#include <chrono>
#include <system_error>
#include <thread>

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

// Up to jobs threads on the work; fewer when the system gives no more.
std::vector<std::thread> StartWorkers(LaneDigestWork& work, int jobs) {
  std::vector<std::thread> workers;
  for (int i = 0; i < jobs; ++i) {
    try {
      workers.emplace_back([&work] { work.Work(); });
    } catch (const std::system_error&) {
      break;
    }
  }
  return workers;
}

}  // namespace

int DefaultDigestJobs() {
  unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

std::vector<FileDigest> DigestFiles(const std::vector<std::string>& paths, int jobs,
                                    const DigestProgressCallback& progress, std::optional<int> blockSizeMiB) {
  if (blockSizeMiB && (*blockSizeMiB < 1 || *blockSizeMiB > kMaxBlockSizeMiB)) {
    return std::vector<FileDigest>(paths.size());
  }
  LaneDigestWork work(paths, static_cast<int64_t>(blockSizeMiB.value_or(1)) * kMebibyte);
  std::vector<std::thread> workers;
  if (jobs > 1 && paths.size() > 0) workers = StartWorkers(work, jobs);
  if (workers.empty()) {
    // The calling thread reports between the blocks it reads.
    ProgressTicker ticker(progress);
    work.Work([&] {
      ticker.MaybeTick(work.Progress());
      return true;
    });
  } else {
    while (!work.WaitForAll(kProgressInterval)) {
      if (progress) progress(work.Progress());
    }
    for (std::thread& worker : workers) worker.join();
  }
  std::vector<FileDigest> results(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) results[i] = work.Take(i);
  return results;
}

}  // namespace tarvelo
