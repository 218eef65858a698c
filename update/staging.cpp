#include "update/staging.h"

#include <algorithm>
#include <vector>

#include "common/file_system.h"
#include "common/text.h"
#include "scan/block_size.h"
#include "scan/feature_chain.h"
#include "scan/md5.h"
#include "update/durable_files.h"
#include "update/file_changes.h"

namespace tarvelo {
namespace {

constexpr size_t kCopyChunk = size_t{1} << 20;

// The feature digest of the bytes as they are written, block by block as the lists cut
// files, so the copy is checked without being read a second time.
class CopyDigest {
 public:
  CopyDigest() { Md5Init(&block_); }
  void Add(const char* bytes, size_t length) {
    while (length > 0) {
      const size_t take = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(length), kBlock - inBlock_));
      Md5Update(&block_, bytes, take);
      bytes += take;
      length -= take;
      inBlock_ += static_cast<int64_t>(take);
      if (inBlock_ == kBlock) EndBlock();
    }
  }
  std::string Finish() {
    if (inBlock_ > 0) EndBlock();
    return FinishFeatureDigest(chain_);
  }

 private:
  static constexpr int64_t kBlock = kListBlockSize.InBytes();
  void EndBlock() {
    unsigned char digest[16];
    Md5Final(&block_, digest);
    char hex[32];
    Md5ToHex(digest, hex, false);
    chain_.append(hex, sizeof hex);
    Md5Init(&block_);
    inBlock_ = 0;
  }
  Md5State block_;
  int64_t inBlock_ = 0;
  std::string chain_;
};

std::optional<StageFailure> Copy(const std::string& from, const std::string& staged, const FileEntry& row,
                                 int64_t& bytesCopied) {
  const int64_t limit = row.Size;
  ReadOnlyFile source;
  if (!source.Open(from)) return StageFailure{StageProblem::Unreadable, from, source.LastError()};
  NewFile target;
  if (int error = target.Create(staged)) return StageFailure{StageProblem::WriteFailed, staged, error};
  std::vector<char> chunk(kCopyChunk);
  CopyDigest digest;
  int64_t copied = 0;
  for (;;) {
    // One byte past the row's size is enough to know the source is longer.
    const int64_t left = limit - copied;
    const size_t want = left < static_cast<int64_t>(chunk.size()) ? static_cast<size_t>(left) + 1 : chunk.size();
    int64_t got = source.Read(chunk.data(), want);
    if (got < 0) return StageFailure{StageProblem::Unreadable, from, source.LastError()};
    if (got == 0) break;
    copied += got;
    bytesCopied += got;
    if (copied > limit) return StageFailure{StageProblem::TooLarge, from, 0};
    if (int error = target.Write(chunk.data(), static_cast<size_t>(got))) {
      return StageFailure{StageProblem::WriteFailed, staged, error};
    }
    digest.Add(chunk.data(), static_cast<size_t>(got));
  }
  if (int error = target.Finish()) return StageFailure{StageProblem::WriteFailed, staged, error};
  if (copied != row.Size || !EqualsIgnoringAsciiCase(digest.Finish(), row.MD5)) {
    return StageFailure{StageProblem::Mismatch, from, 0};
  }
  return std::nullopt;
}

}  // namespace

std::optional<StageFailure> StageFile(const std::string& from, const std::string& staged, const FileEntry& row,
                                      int64_t& bytesCopied) {
  std::optional<StageFailure> failure = Copy(from, staged, row, bytesCopied);
  if (failure) {
    RemoveFile(staged);
    return failure;
  }
  CountFileChange();
  return std::nullopt;
}

}  // namespace tarvelo
