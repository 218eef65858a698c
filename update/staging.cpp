#include "update/staging.h"

#include <vector>

#include "common/file_system.h"
#include "common/text.h"
#include "scan/feature_digest.h"
#include "update/durable_files.h"
#include "update/file_changes.h"

namespace tarvelo {
namespace {

constexpr size_t kCopyChunk = size_t{1} << 20;

std::optional<StageFailure> Copy(const std::string& from, const std::string& staged, int64_t limit,
                                 int64_t& bytesCopied) {
  ReadOnlyFile source;
  if (!source.Open(from)) return StageFailure{StageProblem::Unreadable, from, source.LastError()};
  NewFile target;
  if (int error = target.Create(staged)) return StageFailure{StageProblem::WriteFailed, staged, error};
  std::vector<char> chunk(kCopyChunk);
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
  }
  if (int error = target.Finish()) return StageFailure{StageProblem::WriteFailed, staged, error};
  return std::nullopt;
}

}  // namespace

std::optional<StageFailure> StageFile(const std::string& from, const std::string& staged, const FileEntry& row,
                                      int64_t& bytesCopied) {
  std::optional<StageFailure> failure = Copy(from, staged, row.Size, bytesCopied);
  if (!failure) {
    int64_t size = -1;
    const std::string digest = ComputeFeatureDigest(staged, kListBlockSize, &size);
    if (size != row.Size || !EqualsIgnoringAsciiCase(digest, row.MD5)) {
      failure = StageFailure{StageProblem::Mismatch, from, 0};
    }
  }
  if (failure) {
    RemoveFile(staged);
    return failure;
  }
  CountFileChange();
  return std::nullopt;
}

}  // namespace tarvelo
