/*
 * Runs one shared LaneDigestWork on a set of threads, or on the calling thread when none start,
 * then collects the digests in path order.
 */
#include "digest/parallel_digest.h"

#include <system_error>

namespace tarvelo {

DigestWorkers::DigestWorkers(LaneDigestWork& work, int jobs) : work_(work) {
  const Reading reading = jobs == 1 ? Reading::Ahead : Reading::InTurn;
  for (int i = 0; i < jobs; ++i) {
    try {
      threads_.emplace_back([&work, reading] { work.Work(nullptr, reading); });
    } catch (const std::system_error&) {
      // Threads already started carry on; with none, DigestFiles does the work itself.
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
  // Zero means the core count is unknown.
  return cores == 0 ? 1 : static_cast<int>(cores);
}

std::vector<FileDigest> DigestFiles(const std::vector<std::string>& paths, int jobs, BlockSize blockSize) {
  LaneDigestWork work(paths, blockSize);
  {
    // The inner scope ends by joining every thread, before any result is taken.
    DigestWorkers workers(work, jobs > 1 && !paths.empty() ? jobs : 0);
    if (workers.Started()) {
      work.WaitForAll();
    } else {
      work.Work();
    }
  }
  std::vector<FileDigest> results(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) results[i] = work.Take(i);
  return results;
}

}  // namespace tarvelo
