#include "scan/parallel_digest.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "common/file_system.h"
#include "scan/feature_digest.h"
#include "scan/md5.h"

namespace tarvelo {
namespace {

constexpr int64_t kBlockLength = kMebibyte;
// A block that one thread hashes as it reads streams through a buffer this large, which
// stays in cache, so a thread needs no block-sized buffer of its own.
constexpr size_t kReadPiece = 128 * 1024;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

using Clock = std::chrono::steady_clock;

// Calls the progress callback at most once per interval.
class ProgressTicker {
 public:
  explicit ProgressTicker(const DigestProgressCallback& progress) : progress_(progress) {}

  void MaybeTick(const DigestProgress& snapshot) {
    if (!progress_) return;
    Clock::time_point now = Clock::now();
    if (now - last_ < kProgressInterval) return;
    last_ = now;
    progress_(snapshot);
  }

 private:
  const DigestProgressCallback& progress_;
  Clock::time_point last_ = Clock::now();
};

// A file hashed whole by one thread, through its scratch buffer.
FileDigest DigestWhole(ReadOnlyFile& file, int64_t length, int64_t blockLength, std::vector<unsigned char>& scratch,
                       const std::function<void(int64_t)>& onPiece) {
  int64_t finalLength = 0;
  std::string digest = DigestOpenedFile(file, length, blockLength, scratch, finalLength, onPiece);
  int64_t size = digest.empty() ? 0 : std::max<int64_t>(finalLength, 0);
  return FileDigest{std::move(digest), size};
}

// A file of several blocks while its blocks are being hashed.
struct SplitFile {
  size_t index = 0;
  int64_t size = 0;
  bool failed = false;  // a read failed; set by the reader before it drops its pending count
  std::deque<std::array<char, 32>> chain;  // grows at the back only, so slots stay put
  std::atomic<int> pending{1};             // blocks in work, plus one while the reader reads
};

struct BlockTask {
  std::shared_ptr<SplitFile> file;
  std::unique_ptr<unsigned char[]> buffer;
  size_t length = 0;
  char* slot = nullptr;
};

class DigestPool {
 public:
  DigestPool(const std::vector<std::string>& paths, int jobs, int64_t blockLength, std::vector<FileDigest>& results)
      : paths_(paths),
        jobs_(jobs),
        blockLength_(blockLength),
        bufferLimit_(2 * static_cast<size_t>(jobs)),
        results_(results) {}

  void Run(const DigestProgressCallback& progress) {
    std::vector<std::thread> workers;
    {
      std::lock_guard lock(mutex_);
      workersRunning_ = jobs_;
    }
    for (int i = 0; i < jobs_; ++i) {
      try {
        workers.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        // The system gave no more threads: the ones running share the work.
        std::lock_guard lock(mutex_);
        workersRunning_ -= jobs_ - i;
        break;
      }
    }
    if (workers.empty()) {
      Work();
      return;
    }
    {
      std::unique_lock lock(mutex_);
      while (workersRunning_ > 0) {
        finished_.wait_for(lock, kProgressInterval);
        if (progress && workersRunning_ > 0) {
          lock.unlock();
          progress(Snapshot());
          lock.lock();
        }
      }
    }
    for (std::thread& worker : workers) worker.join();
  }

 private:
  DigestProgress Snapshot() const { return DigestProgress{filesDone_.load(), bytesDone_.load()}; }

  void Work() {
    std::vector<unsigned char> scratch(kReadPiece);
    std::unique_lock lock(mutex_);
    for (;;) {
      // Blocks go first: they hold buffers, and finishing them bounds the memory.
      if (!blocks_.empty()) {
        BlockTask task = PopBlock();
        lock.unlock();
        HashBlock(task);
        lock.lock();
      } else if (nextFile_ < paths_.size()) {
        size_t index = nextFile_++;
        ++readers_;
        lock.unlock();
        DigestFile(index, scratch);
        lock.lock();
        --readers_;
        if (readers_ == 0 && nextFile_ == paths_.size()) WakeWaiters();
      } else if (readers_ == 0) {
        break;  // nothing queued, nothing left to take, and nobody can queue more
      } else {
        ++waiters_;
        changed_.wait(lock);
        --waiters_;
      }
    }
    --workersRunning_;
    finished_.notify_all();
  }

  BlockTask PopBlock() {
    BlockTask task = std::move(blocks_.front());
    blocks_.pop_front();
    return task;
  }

  void WakeWaiters() {
    if (waiters_ > 0) changed_.notify_all();
  }

  void DigestFile(size_t index, std::vector<unsigned char>& scratch) {
    ReadOnlyFile file;
    if (!file.Open(paths_[index])) {
      FinishFile(index, FileDigest{});
      return;
    }
    // A file of one block is hashed here whole: handing it on would cost more than it
    // saves. The block buffers hold one MiB, so other block lengths stay with one thread.
    int64_t length = file.Size();
    if (length <= kBlockLength || blockLength_ != kBlockLength) {
      FinishFile(index, DigestWhole(file, length, blockLength_, scratch, [this](int64_t got) { bytesDone_ += got; }));
      return;
    }
    ReadSplitFile(index, file, length);
  }

  // Reads the file forward block by block and queues each block for any worker.
  void ReadSplitFile(size_t index, ReadOnlyFile& file, int64_t length) {
    auto split = std::make_shared<SplitFile>();
    split->index = index;
    int64_t position = 0;
    while (length >= 0 && position < length) {
      std::unique_ptr<unsigned char[]> buffer = AcquireBuffer();
      int64_t got = buffer ? file.Read(buffer.get(), static_cast<size_t>(kBlockLength)) : -1;
      if (got <= 0) {
        // A failed read makes the file unreadable; an early end (the file got shorter
        // meanwhile) keeps the blocks read, as the single-file digest does.
        split->failed = got < 0;
        ReleaseBuffer(std::move(buffer));
        break;
      }
      char* slot = split->chain.emplace_back().data();
      split->pending.fetch_add(1);
      {
        std::lock_guard lock(mutex_);
        blocks_.push_back(BlockTask{split, std::move(buffer), static_cast<size_t>(got), slot});
        WakeWaiters();
      }
      position += got;
      length = file.Size();
    }
    split->size = std::max<int64_t>(file.Size(), 0);
    file.Close();
    DropPending(*split);
  }

  // A free block buffer; while none is free and the limit is reached, the reader hashes
  // queued blocks itself instead of waiting. Null when no memory could be had.
  std::unique_ptr<unsigned char[]> AcquireBuffer() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!freeBuffers_.empty()) {
        std::unique_ptr<unsigned char[]> buffer = std::move(freeBuffers_.back());
        freeBuffers_.pop_back();
        return buffer;
      }
      if (buffersMade_ < bufferLimit_) {
        ++buffersMade_;
        lock.unlock();
        std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kBlockLength]);
        if (!buffer) {
          lock.lock();
          --buffersMade_;
        }
        return buffer;
      }
      if (!blocks_.empty()) {
        BlockTask task = PopBlock();
        lock.unlock();
        HashBlock(task);
        lock.lock();
        continue;
      }
      ++waiters_;
      changed_.wait(lock);
      --waiters_;
    }
  }

  void ReleaseBuffer(std::unique_ptr<unsigned char[]> buffer) {
    std::lock_guard lock(mutex_);
    if (buffer) freeBuffers_.push_back(std::move(buffer));
    WakeWaiters();
  }

  void HashBlock(BlockTask& task) {
    Md5HexOf(task.buffer.get(), task.length, task.slot);
    bytesDone_ += static_cast<int64_t>(task.length);
    ReleaseBuffer(std::move(task.buffer));
    DropPending(*task.file);
    task.file.reset();
  }

  void DropPending(SplitFile& split) {
    if (split.pending.fetch_sub(1) != 1) return;
    if (split.failed) {
      FinishFile(split.index, FileDigest{});
      return;
    }
    std::string chain;
    chain.reserve(split.chain.size() * 32);
    for (const std::array<char, 32>& text : split.chain) chain.append(text.data(), text.size());
    FinishFile(split.index, FileDigest{FinishFeatureDigest(chain), split.size});
  }

  void FinishFile(size_t index, FileDigest digest) {
    results_[index] = std::move(digest);
    filesDone_.fetch_add(1);
  }

  const std::vector<std::string>& paths_;
  const int jobs_;
  const int64_t blockLength_;
  const size_t bufferLimit_;
  std::vector<FileDigest>& results_;

  std::mutex mutex_;
  std::condition_variable changed_;   // a block was queued, a buffer freed, or reading ended
  std::condition_variable finished_;  // a worker left
  std::deque<BlockTask> blocks_;
  std::vector<std::unique_ptr<unsigned char[]>> freeBuffers_;
  size_t buffersMade_ = 0;
  size_t nextFile_ = 0;
  int readers_ = 0;
  int waiters_ = 0;
  int workersRunning_ = 0;

  std::atomic<size_t> filesDone_{0};
  std::atomic<int64_t> bytesDone_{0};
};

std::vector<FileDigest> DigestOnThisThread(const std::vector<std::string>& paths,
                                           const DigestProgressCallback& progress, int64_t blockLength) {
  std::vector<FileDigest> results(paths.size());
  std::vector<unsigned char> scratch(kReadPiece);
  ProgressTicker ticker(progress);
  DigestProgress done;
  for (size_t i = 0; i < paths.size(); ++i) {
    ReadOnlyFile file;
    if (file.Open(paths[i])) {
      results[i] = DigestWhole(file, file.Size(), blockLength, scratch, [&](int64_t got) {
        done.bytesDone += got;
        ticker.MaybeTick(done);
      });
    }
    ++done.filesDone;
    ticker.MaybeTick(done);
  }
  return results;
}

}  // namespace

int DefaultDigestJobs() {
  unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

std::vector<FileDigest> DigestFiles(const std::vector<std::string>& paths, int jobs,
                                    const DigestProgressCallback& progress, std::optional<int> blockSizeMiB) {
  if (blockSizeMiB && (*blockSizeMiB < 1 || *blockSizeMiB > kMaxBlockSizeMiB)) {
    return std::vector<FileDigest>(paths.size());
  }
  const int64_t blockLength = static_cast<int64_t>(blockSizeMiB.value_or(1)) * kMebibyte;
  if (jobs <= 1 || paths.empty()) return DigestOnThisThread(paths, progress, blockLength);
  std::vector<FileDigest> results(paths.size());
  DigestPool(paths, jobs, blockLength, results).Run(progress);
  return results;
}

}  // namespace tarvelo
