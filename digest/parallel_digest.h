// The feature digest of many files on several threads, each hashing on its MD5 lanes
// (digest/lane_digest.h): whole small files several at a time, and the blocks of a large
// file shared by every thread. The results are those of ComputeFeatureDigest, file for
// file, whatever the number of threads or lanes.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "digest/block_size.h"
#include "digest/lane_digest.h"

namespace tarvelo {

// Up to jobs threads working on work from the start; fewer when the system gives no
// more. Its end stops the work and waits for every thread.
class DigestWorkers {
 public:
  DigestWorkers(LaneDigestWork& work, int jobs);
  ~DigestWorkers();
  DigestWorkers(const DigestWorkers&) = delete;
  DigestWorkers& operator=(const DigestWorkers&) = delete;

  bool Started() const { return !threads_.empty(); }

 private:
  LaneDigestWork& work_;
  std::vector<std::thread> threads_;
};

// The number of threads --jobs means when not given: one per core.
int DefaultDigestJobs();

// Digests every path, results in the order of paths. jobs <= 1 works on the calling
// thread alone. Memory stays bounded: each thread holds at most one block buffer per
// lane, two when it works alone. A block size other than the lists' is hashed file by file, each file on one
// thread.
std::vector<FileDigest> DigestFiles(const std::vector<std::string>& paths, int jobs,
                                    BlockSize blockSize = kListBlockSize);

}  // namespace tarvelo
