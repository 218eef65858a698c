#include "update/staging.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <utility>
#include <vector>

#include "common/file_system.h"
#include "common/large_buffer.h"
#include "common/text.h"
#include "digest/lane_fed_digest.h"
#include "digest/md5.h"
#include "digest/md5_lanes.h"
#include "update/durable_files.h"
#include "update/file_changes.h"

namespace tarvelo {
namespace {

constexpr size_t kCopyChunk = size_t{1} << 20;
// A copy reads as many whole blocks at once as the MD5 path hashes side by side.
constexpr size_t kMaxCopyLanes = 8;

// Every staged byte passes here: at most the row's size is accepted, each byte is
// written and digested once, and Finish compares the whole with the row.
class CheckedWriter {
 public:
  CheckedWriter(std::string target, std::string source, const FileEntry& row)
      : target_(std::move(target)), source_(std::move(source)), row_(row) {}

  // Starts the file anew, or after the `offset` bytes it already holds (read back once
  // for the digest).
  bool Begin(int64_t offset) {
    if (offset == 0) return Fail(StageProblem::WriteFailed, file_.Create(target_));
    // Opened first: only a plain file of its own is read back and continued.
    if (!Fail(StageProblem::WriteFailed, file_.Append(target_)) || !DigestExisting(offset)) return false;
    written_ = offset;
    return true;
  }

  // How many more bytes the row allows.
  int64_t Room() const { return row_.Size - written_; }

  // False once the bytes are more than the row's size or cannot be written.
  bool Take(const char* bytes, size_t length) {
    if (static_cast<int64_t>(length) > Room()) {
      failure_ = StageFailure{StageProblem::TooLarge, source_};
      return false;
    }
    if (!Fail(StageProblem::WriteFailed, file_.Write(bytes, length))) return false;
    digest_.Add(bytes, length);
    written_ += static_cast<int64_t>(length);
    return true;
  }

  std::optional<StageFailure> Finish() {
    // An earlier failure is returned as it is, without comparing anything.
    if (failure_) return failure_;
    if (!Fail(StageProblem::WriteFailed, file_.Finish())) return failure_;
    // The size test catches a source that ended early. Case is ignored because RefuseList accepts
    // digests in upper and lower case.
    if (written_ != row_.Size || !EqualsIgnoringAsciiCase(digest_.Finish(), row_.MD5)) {
      return StageFailure{StageProblem::Mismatch, source_};
    }
    return std::nullopt;
  }

  void SetFailure(StageFailure failure) {
    // The first failure stays, so a reason the writer found itself is not replaced by what the
    // transport reports afterwards.
    if (!failure_) failure_ = std::move(failure);
  }
  const std::optional<StageFailure>& Failure() const { return failure_; }

 private:
  // Error 0 means success and changes nothing; any other value is recorded against the target. The
  // result can therefore be returned directly as "go on".
  bool Fail(StageProblem problem, int error) {
    if (error == 0) return true;
    failure_ = StageFailure{problem, target_, error};
    return false;
  }

  bool DigestExisting(int64_t length) {
    ReadOnlyFile existing;
    // Fail takes 0 for success, so 1 is passed when there is no system error to report.
    if (!existing.Open(target_)) return Fail(StageProblem::WriteFailed, existing.LastError() ? existing.LastError() : 1);
    std::vector<char> chunk(kCopyChunk);
    for (int64_t done = 0; done < length;) {
      const int64_t got = existing.Read(chunk.data(), static_cast<size_t>(std::min<int64_t>(
                                                          length - done, static_cast<int64_t>(chunk.size()))));
      // Also reached when the file ends before length bytes were read: got is 0 then, and resuming
      // fails.
      if (got <= 0) return Fail(StageProblem::WriteFailed, existing.LastError() ? existing.LastError() : 1);
      digest_.Add(chunk.data(), static_cast<size_t>(got));
      done += got;
    }
    return true;
  }

  std::string target_;
  std::string source_;
  const FileEntry& row_;
  NewFile file_;
  LaneFedDigest digest_;  // of the bytes as they are written, so the copy is never read again
  int64_t written_ = 0;
  std::optional<StageFailure> failure_;
};

// The buffer a thread copies through, kept for its next copy.
class CopyBuffer {
 public:
  // Empty when the memory cannot be had.
  std::span<char> Get(size_t bytes) {
    if (size_ < bytes) {
      memory_ = AllocateLargeBuffer(bytes);
      size_ = memory_ ? bytes : 0;
    }
    return memory_ ? std::span<char>(reinterpret_cast<char*>(memory_.get()), bytes) : std::span<char>();
  }

 private:
  LargeBuffer memory_;
  size_t size_ = 0;
};

// As many whole blocks as the MD5 path hashes side by side, in one buffer per thread for
// all its files: a fresh one per file would cost its pages again each time. Large pages
// where the system has them: fewer faults to fill it. Empty when there is no memory.
std::span<char> ThreadChunk() {
  const auto lanes = std::clamp<size_t>(static_cast<size_t>(Md5PathLanes(Md5PathInUse().path)), 1, kMaxCopyLanes);
  thread_local CopyBuffer buffer;
  return buffer.Get(lanes * kCopyChunk);
}

std::optional<StageFailure> Copy(const std::string& from, const std::string& staged, const FileEntry& row,
                                 int64_t& bytesCopied) {
  ReadOnlyFile source;
  if (!source.Open(from)) return StageFailure{StageProblem::Unreadable, from, source.LastError()};
  const std::span<char> chunk = ThreadChunk();
  if (chunk.empty()) return StageFailure{StageProblem::WriteFailed, staged};  // no memory for it
  CheckedWriter writer(staged, from, row);
  if (!writer.Begin(0)) return writer.Failure();
  for (;;) {
    int64_t got = source.Read(chunk.data(), chunk.size());
    if (got < 0) return StageFailure{StageProblem::Unreadable, from, source.LastError()};
    if (got == 0) break;
    bytesCopied += got;
    if (!writer.Take(chunk.data(), static_cast<size_t>(got))) break;
  }
  return writer.Finish();
}

// The transport hands over 16 KiB at a time. Written one by one they cost four times the
// system time of the same bytes in a chunk, and hashed one by one they miss the MD5
// lanes, so they are gathered into the thread's chunk first. A run killed in the middle
// keeps what reached the file: the chunk goes to it when full and at least every
// kLongestHold, so at most that much of a slow download is fetched again. Bytes beyond
// the row's size are refused as they come.
class DownloadReceiver : public HttpReceiver {
 public:
  static constexpr auto kLongestHold = std::chrono::milliseconds(500);

  DownloadReceiver(CheckedWriter& writer, std::span<char> chunk, std::atomic<int64_t>& bytesFetched)
      : writer_(writer), chunk_(chunk), bytesFetched_(bytesFetched) {}
  bool Begin(int64_t offset) override {
    heldSince_ = std::chrono::steady_clock::now();
    return writer_.Begin(offset);
  }
  bool Take(const char* bytes, size_t length) override {
    bytesFetched_ += static_cast<int64_t>(length);
    if (static_cast<int64_t>(length) > writer_.Room() - static_cast<int64_t>(held_)) {
      return Flush() && writer_.Take(bytes, length);  // refused there, as too large
    }
    while (length > 0) {
      const size_t take = std::min(length, chunk_.size() - held_);
      std::copy_n(bytes, take, chunk_.data() + held_);
      held_ += take;
      bytes += take;
      length -= take;
      if (held_ == chunk_.size() && !Flush()) return false;
    }
    return std::chrono::steady_clock::now() - heldSince_ < kLongestHold || Flush();
  }
  // Also after a transfer broke off: what came can be continued.
  bool Flush() {
    heldSince_ = std::chrono::steady_clock::now();
    const size_t held = std::exchange(held_, 0);
    return held == 0 || writer_.Take(chunk_.data(), held);
  }

 private:
  CheckedWriter& writer_;
  std::span<char> chunk_;
  size_t held_ = 0;
  std::chrono::steady_clock::time_point heldSince_;
  std::atomic<int64_t>& bytesFetched_;
};

// What an earlier try left to continue from: less than the whole file, else nothing.
int64_t ResumableLength(const std::string& partial, const FileEntry& row) {
  ReadOnlyFile existing;
  if (!existing.Open(partial)) return 0;
  const int64_t length = existing.LengthAtOpen();
  // For a row of 100 bytes, a partial file of 60 is continued from 60, while one of 100 or 120
  // gives 0, like a missing file.
  return length > 0 && length < row.Size ? length : 0;
}

}  // namespace

std::optional<StageFailure> StageFile(const std::string& from, const std::string& staged, const FileEntry& row,
                                      int64_t& bytesCopied) {
  std::optional<StageFailure> failure = Copy(from, staged, row, bytesCopied);
  if (!failure) {
    if (const int fault = InjectedChangeFault()) failure = StageFailure{StageProblem::WriteFailed, staged, fault};
  }
  if (failure) {
    UnlinkFile(staged);
    return failure;
  }
  // A program moved within the folder, or copied from a release folder, stays a program.
  CopyPermissions(from, staged);
  CountFileChange();
  return std::nullopt;
}

std::optional<StageFailure> StageDownload(const Download& download, const FileEntry& row,
                                          std::atomic<int64_t>& bytesFetched) {
  const std::span<char> chunk = ThreadChunk();
  if (chunk.empty()) return StageFailure{StageProblem::WriteFailed, download.partial};  // no memory for it
  CheckedWriter writer(download.partial, download.url, row);
  DownloadReceiver receiver(writer, chunk, bytesFetched);
  const HttpOutcome outcome =
      HttpGet(download.url, ResumableLength(download.partial, row), download.limits, receiver);
  receiver.Flush();
  if (outcome.problem != HttpProblem::None && outcome.problem != HttpProblem::Stopped) {
    writer.SetFailure(StageFailure{StageProblem::DownloadFailed, download.url, 0, outcome});
  }
  std::optional<StageFailure> failure = writer.Finish();
  if (!failure) {
    if (const int fault = InjectedChangeFault()) failure = StageFailure{StageProblem::WriteFailed, download.staged, fault};
  }
  // Only bytes that were cut off are worth continuing; refused ones are not kept.
  if (failure && failure->problem != StageProblem::DownloadFailed) UnlinkFile(download.partial);
  if (failure) return failure;
  CountFileChange();
  if (!ChangeRename(download.partial, download.staged)) {
    return StageFailure{StageProblem::WriteFailed, download.staged, LastChangeError()};
  }
  return std::nullopt;
}

std::string PartialDownloadName(const FileEntry& row) {
  char nameHex[32];
  Md5HexOf(row.FileName.data(), row.FileName.size(), nameHex);
  // Lower case gives one name for a digest written in either case. The file name goes in as 32 hex
  // digits, which keeps its separators and length out of the result: a size of 1500 gives
  // digest-1500-hash.part.
  return ToAsciiLower(row.MD5) + "-" + std::to_string(row.Size) + "-" + std::string(nameHex, sizeof nameHex) + ".part";
}

}  // namespace tarvelo
