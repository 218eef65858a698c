// The digest cache of incremental rescans: for each file a run digested, its digest and
// the stamp the file had before it was read. A later run with the same block size takes
// the digest of a file whose stamp is still the same and reads only the others, so a
// rescan of a large tree with a few changes reads a few files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"
#include "scan/parallel_digest.h"

namespace tarvelo {

struct CachedDigest {
  FileStamp stamp;
  std::string digest;  // 32 upper-case hex digits
};

// A cache as read: the file's bytes and, in the order written, where each entry's path
// and digest lie in them. A rescan walks in the order of the run that wrote the cache,
// so entries are met in order and need no table of their own.
struct DigestCache {
  struct Entry {
    size_t pathAt = 0;
    size_t pathLength = 0;
    FileStamp stamp;
    size_t digestAt = 0;  // 16 bytes
  };
  std::string bytes;
  std::vector<Entry> entries;

  std::string_view Path(const Entry& entry) const { return std::string_view(bytes).substr(entry.pathAt, entry.pathLength); }
  std::string Digest(const Entry& entry) const;
};

enum class CacheState { Read, Missing, Unreadable, Damaged, OtherVersion, OtherBlockSize };

// The file: the magic "TVDCACHE", the format version, the block size in MiB and the
// number of entries; each entry's path, size, time of last write, volume and index, and
// digest as 16 bytes; then a checksum of everything before it (the MD5 of the MD5s of
// its 16 equal stripes), so a truncated or damaged file is told from a good one. Integers are little-endian. A digest that is not 32
// upper-case hex digits is left out.
std::string EncodeDigestCache(const std::vector<std::pair<std::string, CachedDigest>>& entries, int blockSizeMiB);

// Anything but Read leaves no entries: a cache is taken whole or not at all.
CacheState DecodeDigestCache(std::string bytes, int blockSizeMiB, DigestCache& cache);

CacheState ReadDigestCache(const std::string& file, int blockSizeMiB, DigestCache& cache);

// A run's files split by the cache. The stamps are taken before any file is read, so a
// file written during the run has a newer stamp next time and is read again.
struct CachedDigestRun {
  std::vector<FileDigest> digests;               // one per path; the hits filled in
  std::vector<std::optional<FileStamp>> stamps;  // none for what is no regular file
  std::vector<size_t> toDigest;                  // positions of the misses, in order
};

// The stamps are asked on up to `jobs` threads: a warm rescan of many small files is
// bound by those system calls.
CachedDigestRun LookUpDigests(const std::vector<std::string>& paths, const DigestCache& cache, int jobs = 1);

// The paths of the misses, for the digest.
std::vector<std::string> PathsToDigest(const std::vector<std::string>& paths, const CachedDigestRun& run);

// Puts the digests of the misses (in the order of toDigest) in their places.
void PlaceDigests(CachedDigestRun& run, std::vector<FileDigest> digests);

// Whether the cache after the run differs from the one read: a file was read, or the
// cache holds an entry the run did not meet.
bool RunChangesCache(const CachedDigestRun& run, const DigestCache& cache, int64_t settledBefore);

// The cache after the run. Only files that were read whole at the length of their stamp
// are kept, and only if their last write lies before settledBefore: a file written in
// the same clock tick as its stamp was taken could change again without a new time.
std::string EncodeRunCache(const std::vector<std::string>& paths, const CachedDigestRun& run, int64_t settledBefore,
                           int blockSizeMiB);

}  // namespace tarvelo
