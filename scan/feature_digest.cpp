#include "scan/feature_digest.h"

#include <algorithm>
#include <memory>

#include "common/file_system.h"
#include "scan/md5.h"

namespace tarvelo {
namespace {

// Reads are issued in pieces of at most this size; a block is hashed as it streams in,
// so memory stays bounded however large the block length is.
constexpr int64_t kReadPiece = kMebibyte;

}  // namespace

std::string FinishFeatureDigest(std::string_view chainText) {
  char hex[32];
  Md5HexOf(chainText.data(), chainText.size(), hex);
  std::string digest(hex, 32);
  for (char& c : digest) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return digest;
}

std::string ComputeFeatureDigest(const std::string& path, std::optional<int> blockSizeMiB, int64_t* fileSize,
                                 const std::function<bool()>& pump) {
  int mebibytes = blockSizeMiB.value_or(1);
  if (mebibytes < 1 || mebibytes > kMaxBlockSizeMiB) return {};
  ReadOnlyFile file;
  if (!file.Open(path)) return {};

  const int64_t blockLength = static_cast<int64_t>(mebibytes) * kMebibyte;
  int64_t length = file.Size();
  const int64_t bufferSize = std::clamp<int64_t>(length, 4096, std::min(blockLength, kReadPiece));
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[static_cast<size_t>(bufferSize)]);

  std::string chain;
  int64_t position = 0;
  while (length >= 0 && position < length) {
    Md5State block;
    Md5Init(&block);
    int64_t blockRead = 0;
    bool failed = !buffer;
    while (!failed && blockRead < blockLength) {
      int64_t want = std::min(bufferSize, blockLength - blockRead);
      int64_t got = file.Read(buffer.get(), static_cast<size_t>(want));
      if (got < 0) failed = true;
      if (got <= 0) break;
      Md5Update(&block, buffer.get(), static_cast<size_t>(got));
      blockRead += got;
      if (got < want) break;
    }
    char hex[32];
    if (failed || blockRead == 0) {
      // An unreadable block counts as empty and ends the loop.
      Md5HexOf(nullptr, 0, hex);
      chain.append(hex, 32);
      break;
    }
    unsigned char digest[16];
    Md5Final(&block, digest);
    Md5ToHex(digest, hex, false);
    chain.append(hex, 32);
    position += blockRead;
    if (pump && !pump()) return {};
    length = file.Size();
  }

  std::string result = FinishFeatureDigest(chain);
  int64_t finalLength = file.Size();
  if (fileSize && finalLength >= 0) *fileSize = finalLength;
  return result;
}

}  // namespace tarvelo
