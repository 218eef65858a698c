// The digest cache of incremental rescans: for each file a run digested, its digest and
// the stamp the file had before it was read. A later run with the same block size takes
// the digest of a file whose stamp is still the same and reads only the others, so a
// rescan of a large tree with a few changes reads a few files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/file_system.h"
#include "scan/parallel_digest.h"

namespace tarvelo {

struct CachedDigest {
  FileStamp stamp;
  std::string digest;  // 32 upper-case hex digits
};

// By path, as the run spelled it.
using DigestCache = std::unordered_map<std::string, CachedDigest>;

enum class CacheState { Read, Missing, Unreadable, Damaged, OtherVersion, OtherBlockSize };

// The file: the magic "TVDCACHE", the format version, the block size in MiB and the
// number of entries; each entry's path, size, time of last write, volume and index, and
// digest as 16 bytes; then the MD5 of everything before it, so a truncated or damaged
// file is told from a good one. Integers are little-endian.
std::string EncodeDigestCache(const std::vector<std::pair<std::string, CachedDigest>>& entries, int blockSizeMiB);

// Anything but Read leaves cache empty: a cache is taken whole or not at all.
CacheState DecodeDigestCache(std::string_view bytes, int blockSizeMiB, DigestCache& cache);

// Reads and decodes a cache file; bytes keeps what was read, so that a run whose cache
// came out the same need not write it again.
CacheState ReadDigestCache(const std::string& file, int blockSizeMiB, DigestCache& cache, std::string& bytes);

// A run's files split by the cache. The stamps are taken before any file is read, so a
// file written during the run has a newer stamp next time and is read again.
struct CachedDigestRun {
  std::vector<FileDigest> digests;               // one per path; the hits filled in
  std::vector<std::optional<FileStamp>> stamps;  // none for what is no regular file
  std::vector<size_t> toDigest;                  // positions of the misses, in order
};

CachedDigestRun LookUpDigests(const std::vector<std::string>& paths, const DigestCache& cache);

// The paths of the misses, for the digest.
std::vector<std::string> PathsToDigest(const std::vector<std::string>& paths, const CachedDigestRun& run);

// Puts the digests of the misses (in the order of toDigest) in their places.
void PlaceDigests(CachedDigestRun& run, std::vector<FileDigest> digests);

// The cache after the run. Only files that were read whole at the length of their stamp
// are kept, and only if their last write lies before settledBefore: a file written in
// the same clock tick as its stamp was taken could change again without a new time.
std::string EncodeRunCache(const std::vector<std::string>& paths, const CachedDigestRun& run, int64_t settledBefore,
                           int blockSizeMiB);

}  // namespace tarvelo
