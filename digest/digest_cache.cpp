#include "digest/digest_cache.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "common/run_shares.h"
#include "digest/md5.h"
#include "digest/md5_lanes.h"

namespace tarvelo {
namespace {

constexpr char kMagic[8] = {'T', 'V', 'D', 'C', 'A', 'C', 'H', 'E'};
constexpr uint32_t kVersion = 3;
constexpr size_t kHeaderLength = sizeof kMagic + 4 + 4 + 8;
constexpr size_t kChecksumLength = 16;
constexpr size_t kChecksumStripes = 16;
constexpr size_t kDigestBytes = 16;
// Path length, size, two times, volume, index, digest: the least an entry takes.
constexpr size_t kLeastEntryLength = 4 + 8 * 5 + kDigestBytes;
// No file system here names a longer path: 32767 UTF-16 units on Windows, each at most
// three bytes of UTF-8. With it the entry count bounds the file's length both ways.
constexpr size_t kMaxPathBytes = 3 * 32767;
// Below this a thread costs more than the stat calls it takes over.
constexpr size_t kLeastPathsPerThread = 512;

void PutInteger(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  size_t Left() const { return bytes_.size() - at_; }
  bool Integer(int length, uint64_t& value) {
    if (Left() < static_cast<size_t>(length)) return false;
    value = 0;
    for (int i = 0; i < length; ++i) value |= uint64_t{static_cast<unsigned char>(bytes_[at_ + i])} << (8 * i);
    at_ += static_cast<size_t>(length);
    return true;
  }
  bool Signed(int64_t& value) {
    uint64_t raw;
    if (!Integer(8, raw)) return false;
    value = static_cast<int64_t>(raw);
    return true;
  }
  bool Bytes(size_t length, std::string_view& out) {
    if (Left() < length) return false;
    out = bytes_.substr(at_, length);
    at_ += length;
    return true;
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only the digest text the digest routine writes is kept: it then comes back the same.
bool DigestToBytes(const std::string& digest, unsigned char out[kDigestBytes]) {
  if (digest.size() != 2 * kDigestBytes) return false;
  for (size_t i = 0; i < kDigestBytes; ++i) {
    int high = HexValue(digest[2 * i]);
    int low = HexValue(digest[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    out[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return true;
}

// The MD5 of the MD5s of kChecksumStripes equal stripes: the stripes go through the
// lanes at once, so a warm rescan of many files checks its cache in a fraction of the
// time one MD5 over the whole would take.
Md5Digest Checksum(std::string_view body) {
  const size_t stripe = (body.size() + kChecksumStripes - 1) / kChecksumStripes;
  std::span<const unsigned char> stripes[kChecksumStripes];
  const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
  for (size_t k = 0; k < kChecksumStripes; ++k) {
    const size_t from = std::min(body.size(), k * stripe);
    stripes[k] = {bytes + from, std::min(stripe, body.size() - from)};
  }
  Md5Digest digests[kChecksumStripes];
  Md5DigestMany(stripes, digests);
  Md5Digest checksum;
  Md5State state;
  Md5Init(&state);
  Md5Update(&state, digests, sizeof digests);
  Md5Final(&state, checksum.data());
  return checksum;
}

void AppendChecksum(std::string& out) {
  const Md5Digest checksum = Checksum(out);
  out.append(reinterpret_cast<const char*>(checksum.data()), kChecksumLength);
}

// What the header alone tells: no magic (or too short for a header) is damage; another
// version may lay out the rest differently, checksum included.
std::optional<CacheState> HeaderProblem(std::string_view bytes) {
  if (bytes.size() < kHeaderLength || bytes.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic)) {
    return CacheState::Damaged;
  }
  uint64_t version = 0;
  Reader(bytes.substr(sizeof kMagic)).Integer(4, version);
  if (version != kVersion) return CacheState::OtherVersion;
  return std::nullopt;
}

// Whether a file of this length can hold as many entries as its header counts, each of
// at least kLeastEntryLength and at most kMaxPathBytes more. The length is at most
// kMaxDigestCacheBytes, so the products cannot overflow.
bool LengthFitsCount(int64_t length, std::string_view header) {
  uint64_t count = 0;
  Reader(header.substr(sizeof kMagic + 4 + 4)).Integer(8, count);
  if (length < static_cast<int64_t>(kHeaderLength + kChecksumLength)) return false;
  const auto entryBytes = static_cast<uint64_t>(length) - kHeaderLength - kChecksumLength;
  return count <= entryBytes / kLeastEntryLength && entryBytes <= count * (kLeastEntryLength + kMaxPathBytes);
}

bool ChecksumHolds(std::string_view bytes) {
  std::string_view body = bytes.substr(0, bytes.size() - kChecksumLength);
  return std::memcmp(Checksum(body).data(), bytes.data() + body.size(), kChecksumLength) == 0;
}

// The stamp of a file the run may keep; null when it may not.
const FileStamp* KeptStamp(const CachedDigestRun& run, size_t i, int64_t settledBefore) {
  const std::optional<FileStamp>& stamp = run.stamps[i];
  const FileDigest& digest = run.digests[i];
  if (!stamp || !digest.read || digest.size != stamp->size) return nullptr;
  return stamp->modified < settledBefore && stamp->changed < settledBefore ? &*stamp : nullptr;
}

// Contiguous shares keep each thread's paths in few folders, each looked up once.
void StampOnThreads(std::span<const std::string> paths, std::span<std::optional<FileStamp>> stamps, int jobs) {
  const size_t threads = std::clamp<size_t>(paths.size() / kLeastPathsPerThread, 1, static_cast<size_t>(std::max(jobs, 1)));
  const size_t length = (paths.size() + threads - 1) / threads;
  RunShares(static_cast<int>(threads), [&](int share) {
    const size_t from = std::min(paths.size(), static_cast<size_t>(share) * length);
    const size_t count = std::min(length, paths.size() - from);
    GetFileStamps(paths.subspan(from, count), stamps.subspan(from, count));
  });
}

// A cache file written entry by entry, so that no list of the entries is made first.
class CacheWriter {
 public:
  explicit CacheWriter(BlockSize blockSize) : out_(kMagic, sizeof kMagic) {
    PutInteger(out_, kVersion, 4);
    PutInteger(out_, static_cast<uint32_t>(blockSize.InMebibytes()), 4);
    PutInteger(out_, 0, 8);
  }
  void Add(std::string_view path, const FileStamp& stamp, const unsigned char digest[kDigestBytes]) {
    if (path.size() > kMaxPathBytes) return;
    PutInteger(out_, path.size(), 4);
    out_ += path;
    PutInteger(out_, static_cast<uint64_t>(stamp.size), 8);
    PutInteger(out_, static_cast<uint64_t>(stamp.modified), 8);
    PutInteger(out_, static_cast<uint64_t>(stamp.changed), 8);
    PutInteger(out_, stamp.identity.volume, 8);
    PutInteger(out_, stamp.identity.index, 8);
    out_.append(reinterpret_cast<const char*>(digest), kDigestBytes);
    ++count_;
  }
  std::string Finish() && {
    std::string countBytes;
    PutInteger(countBytes, count_, 8);
    out_.replace(kHeaderLength - 8, 8, countBytes);
    AppendChecksum(out_);
    return std::move(out_);
  }

 private:
  std::string out_;
  uint64_t count_ = 0;
};

}  // namespace

std::string EncodeDigestCache(const std::vector<std::pair<std::string, CachedDigest>>& entries, BlockSize blockSize) {
  CacheWriter writer(blockSize);
  for (const auto& [path, entry] : entries) {
    unsigned char digest[kDigestBytes];
    if (DigestToBytes(entry.digest, digest)) writer.Add(path, entry.stamp, digest);
  }
  return std::move(writer).Finish();
}

std::string_view DigestCache::Path(const Entry& entry) const {
  uint64_t length = 0;
  Reader(std::string_view(bytes).substr(entry.pathAt - 4)).Integer(4, length);
  return std::string_view(bytes).substr(entry.pathAt, static_cast<size_t>(length));
}

FileStamp DigestCache::Stamp(const Entry& entry) const {
  const std::string_view path = Path(entry);
  Reader reader(std::string_view(bytes).substr(entry.pathAt + path.size()));
  FileStamp stamp;
  reader.Signed(stamp.size);
  reader.Signed(stamp.modified);
  reader.Signed(stamp.changed);
  reader.Integer(8, stamp.identity.volume);
  reader.Integer(8, stamp.identity.index);
  return stamp;
}

const unsigned char* DigestCache::DigestBytes(const Entry& entry) const {
  const size_t digestAt = entry.pathAt + Path(entry).size() + kLeastEntryLength - 4 - kDigestBytes;
  return reinterpret_cast<const unsigned char*>(bytes.data() + digestAt);
}

std::string DigestCache::Digest(const Entry& entry) const {
  std::string text(2 * kDigestBytes, '0');
  Md5ToHex(DigestBytes(entry), text.data(), true);
  return text;
}

CacheState DecodeDigestCache(std::string bytes, BlockSize blockSize, DigestCache& cache) {
  cache.entries.clear();
  cache.bytes = std::move(bytes);
  const std::string_view all = cache.bytes;
  if (std::optional<CacheState> problem = HeaderProblem(all)) return *problem;
  if (all.size() < kHeaderLength + kChecksumLength || !ChecksumHolds(all)) return CacheState::Damaged;
  Reader header(all.substr(sizeof kMagic + 4));
  uint64_t storedMebibytes = 0, count = 0;
  header.Integer(4, storedMebibytes);
  header.Integer(8, count);

  const std::string_view body = all.substr(0, all.size() - kChecksumLength);
  Reader entries(body.substr(kHeaderLength));
  if (count > entries.Left() / kLeastEntryLength) return CacheState::Damaged;
  cache.entries.resize(static_cast<size_t>(count));
  for (DigestCache::Entry& entry : cache.entries) {
    uint64_t pathLength = 0;
    std::string_view path, rest;
    if (!entries.Integer(4, pathLength) || pathLength > kMaxPathBytes ||
        !entries.Bytes(static_cast<size_t>(pathLength), path) ||
        !entries.Bytes(kLeastEntryLength - 4, rest)) {
      cache.entries.clear();
      return CacheState::Damaged;
    }
    entry.pathAt = static_cast<size_t>(path.data() - all.data());
  }
  // Checked last so that a damaged file is called damaged whatever its header says.
  if (entries.Left() != 0 || storedMebibytes != static_cast<uint64_t>(blockSize.InMebibytes())) {
    CacheState state = entries.Left() != 0 ? CacheState::Damaged : CacheState::OtherBlockSize;
    cache.entries.clear();
    return state;
  }
  return CacheState::Read;
}

CacheState ReadDigestCache(const std::string& file, BlockSize blockSize, DigestCache& cache) {
  cache = DigestCache();
  if (!PathExists(file)) return CacheState::Missing;
  ReadOnlyFile in;
  if (!in.Open(file)) return CacheState::Unreadable;
  std::string bytes(kHeaderLength, '\0');
  const int64_t got = in.Read(bytes.data(), bytes.size());
  if (got < 0) return CacheState::Unreadable;
  bytes.resize(static_cast<size_t>(got));
  if (std::optional<CacheState> problem = HeaderProblem(bytes)) return *problem;
  if (in.LengthAtOpen() > kMaxDigestCacheBytes) return CacheState::TooLarge;
  if (!LengthFitsCount(in.LengthAtOpen(), bytes)) return CacheState::Damaged;
  switch (ReadRestUpTo(in, kMaxDigestCacheBytes, bytes)) {
    case BoundedRead::Read: break;
    case BoundedRead::Unreadable: return CacheState::Unreadable;
    case BoundedRead::TooLarge: return CacheState::TooLarge;
  }
  return DecodeDigestCache(std::move(bytes), blockSize, cache);
}

CacheFileKind InspectCacheFile(const std::string& file) {
  // The kind first, by the name: opening a FIFO to look at it could wait for a writer.
  switch (GetFileKind(file)) {
    case FileKind::None: return CacheFileKind::Missing;
    case FileKind::Directory: return CacheFileKind::Folder;
    case FileKind::Special: return CacheFileKind::Special;
    case FileKind::RegularFile: break;
  }
  ReadOnlyFile in;
  if (!in.Open(file)) return CacheFileKind::Unreadable;
  char start[sizeof kMagic];
  const int64_t got = in.Read(start, sizeof start);
  if (got < 0) return CacheFileKind::Unreadable;
  if (got == 0) return CacheFileKind::Empty;
  return std::string_view(start, static_cast<size_t>(got)) == std::string_view(kMagic, sizeof kMagic)
             ? CacheFileKind::Cache
             : CacheFileKind::OtherFile;
}

CachedDigestRun LookUpDigests(const std::vector<std::string>& paths, const DigestCache& cache, int jobs,
                              size_t keyFrom) {
  CachedDigestRun run;
  run.digests.resize(paths.size());
  size_t next = 0;  // the entry a run in the same order meets next
  std::unordered_map<std::string_view, size_t> byPath;
  bool indexed = false;
  auto find = [&](std::string_view path) -> const DigestCache::Entry* {
    if (next < cache.entries.size() && cache.Path(cache.entries[next]) == path) return &cache.entries[next++];
    if (!indexed) {
      byPath.reserve(cache.entries.size());
      for (size_t k = 0; k < cache.entries.size(); ++k) byPath.emplace(cache.Path(cache.entries[k]), k);
      indexed = true;
    }
    auto found = byPath.find(path);
    if (found == byPath.end()) return nullptr;
    next = found->second + 1;
    return &cache.entries[found->second];
  };
  run.stamps.resize(paths.size());
  StampOnThreads(paths, run.stamps, jobs);
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::optional<FileStamp>& stamp = run.stamps[i];
    const DigestCache::Entry* entry = stamp ? find(CacheKey(paths[i], keyFrom)) : nullptr;
    if (entry && cache.Stamp(*entry) == *stamp) {
      FileDigest& digest = run.digests[i];
      std::memcpy(digest.bytes.data(), cache.DigestBytes(*entry), kDigestBytes);
      digest.size = stamp->size;
      digest.read = true;
    } else {
      run.toDigest.push_back(i);
    }
  }
  return run;
}

std::vector<std::string> PathsToDigest(const std::vector<std::string>& paths, const CachedDigestRun& run) {
  std::vector<std::string> misses;
  misses.reserve(run.toDigest.size());
  for (size_t i : run.toDigest) misses.push_back(paths[i]);
  return misses;
}

void PlaceDigests(CachedDigestRun& run, std::vector<FileDigest> digests) {
  for (size_t k = 0; k < run.toDigest.size() && k < digests.size(); ++k) {
    run.digests[run.toDigest[k]] = std::move(digests[k]);
  }
}

bool RunChangesCache(const CachedDigestRun& run, const DigestCache& cache, int64_t settledBefore) {
  if (!run.toDigest.empty()) return true;
  size_t kept = 0;
  for (size_t i = 0; i < run.digests.size(); ++i) {
    if (KeptStamp(run, i, settledBefore)) ++kept;
  }
  return kept != cache.entries.size();
}

std::string EncodeRunCache(const std::vector<std::string>& paths, const CachedDigestRun& run, int64_t settledBefore,
                           BlockSize blockSize, size_t keyFrom) {
  CacheWriter writer(blockSize);
  for (size_t i = 0; i < paths.size(); ++i) {
    if (const FileStamp* stamp = KeptStamp(run, i, settledBefore)) {
      writer.Add(CacheKey(paths[i], keyFrom), *stamp, run.digests[i].bytes.data());
    }
  }
  return std::move(writer).Finish();
}

}  // namespace tarvelo
