#include "scan/feature_digest.h"

#include <algorithm>
#include <memory>

#include "scan/md5.h"

namespace tarvelo {
namespace {

// Reads are issued in pieces of at most this size; a block is hashed as it streams in,
// so memory stays bounded however large the block length is.
constexpr int64_t kReadPiece = kMebibyte;

// Streams the next block through buffer and appends its digest text to chain. Returns
// the block's bytes: 0 at the end of the file (nothing is appended then), -1 when a
// read failed or there is no buffer. Blocks are hashed here and nowhere else, so a
// multi-lane MD5 that takes several blocks at once has one place to go.
int64_t HashNextBlock(ReadOnlyFile& file, int64_t blockLength, std::span<unsigned char> buffer,
                      const std::function<void(int64_t)>& onPiece, std::string& chain) {
  if (buffer.empty()) return -1;
  Md5State block;
  Md5Init(&block);
  int64_t blockRead = 0;
  while (blockRead < blockLength) {
    size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(buffer.size()), blockLength - blockRead));
    int64_t got = file.Read(buffer.data(), want);
    if (got < 0) return -1;
    if (got == 0) break;
    Md5Update(&block, buffer.data(), static_cast<size_t>(got));
    blockRead += got;
    if (onPiece) onPiece(got);
    if (static_cast<size_t>(got) < want) break;
  }
  if (blockRead == 0) return 0;
  unsigned char digest[16];
  char hex[32];
  Md5Final(&block, digest);
  Md5ToHex(digest, hex, false);
  chain.append(hex, 32);
  return blockRead;
}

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

std::string DigestOpenedFile(ReadOnlyFile& file, int64_t length, int64_t blockLength,
                             std::span<unsigned char> buffer, int64_t& finalLength,
                             const std::function<void(int64_t)>& onPiece, const std::function<bool()>& afterBlock) {
  std::string chain;
  int64_t position = 0;
  bool lengthIsFresh = true;  // asked after the last read, so it is the final length too
  while (length >= 0 && position < length) {
    int64_t blockRead = HashNextBlock(file, blockLength, buffer, onPiece, chain);
    // A digest of the blocks before a failed read is one no client could ever match.
    if (blockRead < 0) return {};
    if (blockRead == 0) {  // the file got shorter while it was read
      lengthIsFresh = false;
      break;
    }
    position += blockRead;
    if (afterBlock && !afterBlock()) return {};
    length = file.Size();
  }
  // Small files are the common case, and a second question for the length costs them
  // a noticeable share of their time.
  finalLength = lengthIsFresh && length >= 0 ? length : file.Size();
  return FinishFeatureDigest(chain);
}

std::string ComputeFeatureDigest(const std::string& path, std::optional<int> blockSizeMiB, int64_t* fileSize,
                                 const std::function<bool()>& pump) {
  int mebibytes = blockSizeMiB.value_or(1);
  if (mebibytes < 1 || mebibytes > kMaxBlockSizeMiB) return {};
  ReadOnlyFile file;
  if (!file.Open(path)) return {};

  const int64_t blockLength = static_cast<int64_t>(mebibytes) * kMebibyte;
  const int64_t length = file.Size();
  const auto bufferSize = static_cast<size_t>(std::clamp<int64_t>(length, 4096, std::min(blockLength, kReadPiece)));
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[bufferSize]);

  int64_t finalLength = -1;
  std::string digest = DigestOpenedFile(file, length, blockLength,
                                        std::span<unsigned char>(buffer.get(), buffer ? bufferSize : 0),
                                        finalLength, nullptr, pump);
  if (!digest.empty() && fileSize && finalLength >= 0) *fileSize = finalLength;
  return digest;
}

}  // namespace tarvelo
