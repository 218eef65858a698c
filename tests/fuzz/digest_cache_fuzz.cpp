// The digest cache's decoder, through its encoder: whatever it accepts is one cache
// file and nothing else. Input: flags (bit 0 raw bytes, bit 1 seal raw bytes with the
// checksum, bits 2-7 the block size less one), then either
//   - the entries, taken apart by FuzzedDataProvider: each encoded cache decodes to its
//     entries with a well-formed digest, in order, and any change of one byte, a cut or
//     an extra byte is refused whole; or
//   - the bytes of a cache file: a refused one leaves no entries, an accepted one is
//     exactly what the encoder writes for the entries read from it.
// The checksum is recomputed here as the header documents it, so the fuzzer reaches
// the entries behind it.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "digest/digest_cache.h"
#include "digest/md5.h"
#include "tests/fuzz/fuzz_input.h"

using namespace tarvelo;

namespace {

constexpr size_t kChecksumBytes = 16;
constexpr size_t kChecksumStripes = 16;

// The MD5 of the MD5s of 16 equal stripes, with the plain one-buffer MD5.
std::string Checksum(std::string_view body) {
  const size_t stripe = (body.size() + kChecksumStripes - 1) / kChecksumStripes;
  unsigned char digests[kChecksumStripes][16];
  for (size_t k = 0; k < kChecksumStripes; ++k) {
    const size_t from = std::min(body.size(), k * stripe);
    Md5State state;
    Md5Init(&state);
    Md5Update(&state, body.data() + from, std::min(stripe, body.size() - from));
    Md5Final(&state, digests[k]);
  }
  unsigned char checksum[kChecksumBytes];
  Md5State state;
  Md5Init(&state);
  Md5Update(&state, digests, sizeof digests);
  Md5Final(&state, checksum);
  return std::string(reinterpret_cast<const char*>(checksum), kChecksumBytes);
}

using Entries = std::vector<std::pair<std::string, CachedDigest>>;

Entries EntriesOf(const DigestCache& cache) {
  Entries entries;
  for (const DigestCache::Entry& entry : cache.entries) {
    entries.emplace_back(std::string(cache.Path(entry)), CachedDigest{cache.Stamp(entry), cache.Digest(entry)});
  }
  return entries;
}

bool WellFormedDigest(const std::string& digest) {
  return digest.size() == 32 &&
         std::all_of(digest.begin(), digest.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

void CheckRefusedWhole(std::string bytes, BlockSize blockSize) {
  DigestCache cache;
  FUZZ_CHECK(DecodeDigestCache(std::move(bytes), blockSize, cache) != CacheState::Read);
  FUZZ_CHECK(cache.entries.empty());
}

void CheckEncodedEntries(FuzzedDataProvider& input, BlockSize blockSize) {
  Entries entries;
  while (input.remaining_bytes() > 0 && entries.size() < 64) {
    std::string path = input.ConsumeRandomLengthString(300);
    CachedDigest entry;
    entry.stamp.size = input.ConsumeIntegral<int64_t>();
    entry.stamp.modified = input.ConsumeIntegral<int64_t>();
    entry.stamp.identity.volume = input.ConsumeIntegral<uint64_t>();
    entry.stamp.identity.index = input.ConsumeIntegral<uint64_t>();
    if (input.ConsumeBool()) {
      entry.digest = input.ConsumeRandomLengthString(40);
    } else {
      const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(16);
      entry.digest.assign(32, '0');
      if (bytes.size() == 16) Md5ToHex(bytes.data(), entry.digest.data(), true);
    }
    entries.emplace_back(std::move(path), std::move(entry));
  }
  const std::string encoded = EncodeDigestCache(entries, blockSize);
  FUZZ_CHECK(encoded.size() > kChecksumBytes);
  FUZZ_CHECK(Checksum(std::string_view(encoded).substr(0, encoded.size() - kChecksumBytes)) ==
             encoded.substr(encoded.size() - kChecksumBytes));

  DigestCache cache;
  FUZZ_CHECK(DecodeDigestCache(encoded, blockSize, cache) == CacheState::Read);
  Entries kept;
  for (const auto& entry : entries) {
    if (WellFormedDigest(entry.second.digest)) kept.push_back(entry);
  }
  const Entries decoded = EntriesOf(cache);
  FUZZ_CHECK(decoded.size() == kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    FUZZ_CHECK(decoded[i].first == kept[i].first);
    FUZZ_CHECK(decoded[i].second.stamp == kept[i].second.stamp);
    FUZZ_CHECK(decoded[i].second.digest == kept[i].second.digest);
  }

  DigestCache other;
  FUZZ_CHECK(DecodeDigestCache(encoded, *BlockSize::FromMebibytes(blockSize.InMebibytes() + 1), other) == CacheState::OtherBlockSize);
  FUZZ_CHECK(other.entries.empty());

  std::string changed = encoded;
  const size_t at = static_cast<size_t>(blockSize.InMebibytes() * 7919) % changed.size();
  changed[at] = static_cast<char>(changed[at] ^ (1 + blockSize.InMebibytes() % 255));
  CheckRefusedWhole(changed, blockSize);
  CheckRefusedWhole(encoded.substr(0, encoded.size() * static_cast<size_t>(blockSize.InMebibytes()) / 65), blockSize);
  CheckRefusedWhole(encoded + '\0', blockSize);
}

void CheckRawBytes(std::string bytes, bool seal, BlockSize blockSize) {
  if (seal) bytes += Checksum(bytes);
  DigestCache cache;
  const CacheState state = DecodeDigestCache(bytes, blockSize, cache);
  if (state != CacheState::Read) {
    FUZZ_CHECK(cache.entries.empty());
    return;
  }
  for (const DigestCache::Entry& entry : cache.entries) {
    FUZZ_CHECK(entry.pathAt + cache.Path(entry).size() + 56 <= bytes.size());
    FUZZ_CHECK(WellFormedDigest(cache.Digest(entry)));
  }
  FUZZ_CHECK(EncodeDigestCache(EntriesOf(cache), blockSize) == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const BlockSize blockSize = *BlockSize::FromMebibytes(1 + (flags >> 2));
  if (flags & 1) {
    CheckRawBytes(std::string(reinterpret_cast<const char*>(data + 1), size - 1), flags & 2, blockSize);
  } else {
    FuzzedDataProvider input(data + 1, size - 1);
    CheckEncodedEntries(input, blockSize);
  }
  return 0;
}
