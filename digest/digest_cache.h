// The digest cache of incremental rescans: for each file a run digested, its digest and
// the stamp the file had before it was read. A later run with the same block size takes
// the digest of a file whose stamp is still the same and reads only the others, so a
// rescan of a large tree with a few changes reads a few files.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"
#include "digest/block_size.h"
#include "digest/lane_digest.h"

namespace tarvelo {

struct CachedDigest {
  FileStamp stamp;
  std::string digest;  // 32 upper-case hex digits
};

// A cache as read: the file's bytes and, in the order written, where each entry's path
// lies in them; its stamp and digest follow the path there, and are read from the bytes
// rather than held twice. A rescan walks in the order of the run that wrote the cache,
// so entries are met in order and need no table of their own.
struct DigestCache {
  struct Entry {
    size_t pathAt = 0;  // its length in the 4 bytes before
  };
  std::string bytes;
  std::vector<Entry> entries;

  std::string_view Path(const Entry& entry) const;
  FileStamp Stamp(const Entry& entry) const;
  const unsigned char* DigestBytes(const Entry& entry) const;  // 16
  std::string Digest(const Entry& entry) const;
};

enum class CacheState { Read, Missing, Unreadable, Damaged, OtherVersion, OtherBlockSize, TooLarge };

// The file, integers little-endian:
//   the magic "TVDCACHE"                                     8 bytes
//   the format version, 3                                    4 bytes
//   the block size in MiB                                    4 bytes
//   the number of entries                                    8 bytes
//   per entry, in the order of the run that wrote it:
//     the length of the path in bytes                        4 bytes
//     the path as the run named the file (without the front its use leaves out)
//     size, time of last write, time of last change          8 bytes each, signed, FileStamp's units
//     volume, index                                          8 bytes each
//     the digest                                             16 bytes
//   a checksum of everything before it                       16 bytes
// The checksum is the MD5 of the 16 MD5s, one after the other, of the 16 stripes of
// ceil(length / 16) bytes the body is cut into (the last ones shorter or empty): a
// truncated or damaged file is told from a good one, and the stripes are hashed at once.
// An entry whose digest is not 32 upper-case hex digits, or whose path is longer than
// any a file system names (3 * 32767 bytes), is left out.
std::string EncodeDigestCache(const std::vector<std::pair<std::string, CachedDigest>>& entries, BlockSize blockSize);

// Anything but Read leaves no entries: a cache is taken whole or not at all.
CacheState DecodeDigestCache(std::string bytes, BlockSize blockSize, DigestCache& cache);

// A cache of a million files takes about 100 MB. The bound leaves ten times that where
// memory allows, and a quarter of it in a 32-bit process, which seldom finds a gigabyte
// in one piece.
inline constexpr int64_t kMaxDigestCacheBytes = sizeof(size_t) >= 8 ? int64_t{1} << 30 : int64_t{256} << 20;

// Reads the header first: a file of other bytes or of another version is read no further,
// nor one longer than kMaxDigestCacheBytes or than its entry count allows.
CacheState ReadDigestCache(const std::string& file, BlockSize blockSize, DigestCache& cache);

// What a path given as the cache names, told by its kind and at most its first bytes,
// without waiting on a pipe. A cache may replace only what is missing, empty or a cache.
enum class CacheFileKind { Missing, Empty, Cache, OtherFile, Unreadable, Folder, Special };
CacheFileKind InspectCacheFile(const std::string& file);
inline bool MayReplaceWithCache(CacheFileKind kind) {
  return kind == CacheFileKind::Missing || kind == CacheFileKind::Empty || kind == CacheFileKind::Cache;
}

// A run's files split by the cache. The stamps are taken before any file is read, so a
// file written during the run has a newer stamp next time and is read again.
struct CachedDigestRun {
  std::vector<FileDigest> digests;               // one per path; the hits filled in
  std::vector<std::optional<FileStamp>> stamps;  // none for what is no regular file
  std::vector<size_t> toDigest;                  // positions of the misses, in order
};

// The stamps are asked on up to `jobs` threads: a warm rescan of many small files is
// bound by those system calls. Each path is looked up in the cache without its first
// keyFrom bytes (see DigestCacheUse).
CachedDigestRun LookUpDigests(const std::vector<std::string>& paths, const DigestCache& cache, int jobs = 1,
                              size_t keyFrom = 0);

// The paths of the misses, for the digest.
std::vector<std::string> PathsToDigest(const std::vector<std::string>& paths, const CachedDigestRun& run);

// Puts the digests of the misses (in the order of toDigest) in their places.
void PlaceDigests(CachedDigestRun& run, std::vector<FileDigest> digests);

// Whether the cache after the run differs from the one read: a file was read, or the
// cache holds an entry the run did not meet.
bool RunChangesCache(const CachedDigestRun& run, const DigestCache& cache, int64_t settledBefore);

// The cache after the run. Only files that were read whole at the length of their stamp
// are kept, and only if their last write and last change lie before settledBefore: a file
// written in the same clock tick as its stamp was taken could change again without a new
// time, and a change time taken then could come back on the next file made in that tick.
std::string EncodeRunCache(const std::vector<std::string>& paths, const CachedDigestRun& run, int64_t settledBefore,
                           BlockSize blockSize, size_t keyFrom = 0);

// A path as its cache entry names it.
inline std::string_view CacheKey(std::string_view path, size_t keyFrom) {
  return path.substr(std::min(keyFrom, path.size()));
}

}  // namespace tarvelo
