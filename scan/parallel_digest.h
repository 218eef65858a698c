// The feature digest of many files on several threads. Files are taken by the workers
// one by one; a file of more than one block is read forward by the worker that took it
// while its one-MiB blocks are hashed by all workers, and the block digest texts are
// joined in file order. The results are therefore those of ComputeFeatureDigest, file
// for file, whatever the number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo {

struct FileDigest {
  std::string digest;  // empty when the file could not be read (see ComputeFeatureDigest)
  int64_t size = 0;    // 0 when the file could not be read
};

struct DigestProgress {
  size_t filesDone = 0;
  int64_t bytesDone = 0;  // bytes hashed so far, also inside files still in work
};

// Called on the calling thread, a few times a second while the work runs.
using DigestProgressCallback = std::function<void(const DigestProgress&)>;

// The number of threads --jobs means when not given: one per core.
int DefaultDigestJobs();

// Digests every path, results in the order of paths. jobs <= 1 works on the calling
// thread alone. Memory stays bounded: about two blocks per thread are in flight. A
// block length other than one MiB (blockSizeMiB) is hashed file by file, each file on
// one thread.
std::vector<FileDigest> DigestFiles(const std::vector<std::string>& paths, int jobs,
                                    const DigestProgressCallback& progress = nullptr,
                                    std::optional<int> blockSizeMiB = std::nullopt);

}  // namespace tarvelo
