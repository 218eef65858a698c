#include "digest/parallel_digest.h"

#include <chrono>
#include <system_error>

namespace tarvelo {
namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(100);

using Clock = std::chrono::steady_clock;

// Tells the report at most once per interval.
class ProgressTicker {
 public:
  explicit ProgressTicker(WorkReport* report) : report_(report) {}

  void MaybeTick(const WorkProgress& snapshot) {
    if (!report_) return;
    Clock::time_point now = Clock::now();
    if (now - last_ < kProgressInterval) return;
    last_ = now;
    report_->SetProgress(snapshot);
  }

 private:
  WorkReport* report_;
  Clock::time_point last_ = Clock::now();
};

}  // namespace

DigestWorkers::DigestWorkers(LaneDigestWork& work, int jobs) : work_(work) {
  const Reading reading = jobs == 1 ? Reading::Ahead : Reading::InTurn;
  for (int i = 0; i < jobs; ++i) {
    try {
      threads_.emplace_back([&work, reading] { work.Work(nullptr, reading); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

DigestWorkers::~DigestWorkers() {
  work_.Stop();
  for (std::thread& thread : threads_) thread.join();
}

int DefaultDigestJobs() {
  unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

std::vector<FileDigest> DigestFiles(const std::vector<std::string>& paths, int jobs, BlockSize blockSize,
                                    WorkReport* report) {
  LaneDigestWork work(paths, blockSize);
  {
    DigestWorkers workers(work, jobs > 1 && !paths.empty() ? jobs : 0);
    if (workers.Started()) {
      while (!work.WaitForAll(kProgressInterval)) {
        if (report) report->SetProgress(work.Progress());
      }
    } else {
      // The calling thread reports between the blocks it reads.
      ProgressTicker ticker(report);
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
