#include "digest/lane_digest.h"

#include <algorithm>
#include <span>
#include <system_error>
#include <thread>

#include "common/file_system.h"
#include "common/large_buffer.h"
#include "digest/feature_digest_state.h"
#include "digest/md5_lanes.h"

namespace tarvelo {

// A file of several blocks; whichever thread comes first takes its next blocks. All
// but the file itself is guarded by the work's mutex, except each block's MD5 and
// bytes, written by the thread that took the block.
struct SplitFile {
  size_t index = 0;
  std::unique_ptr<ReadOnlyFile> file;
  int64_t length = 0;  // the length the blocks are cut from
  size_t blocks = 0;
  size_t nextBlock = 0;     // the next one to hand out
  size_t blocksInWork = 0;  // handed out and not yet hashed
  bool failed = false;
  std::vector<Md5Digest> md5s;
  std::vector<int64_t> blockBytes;  // as read
};

// A block per lane in one piece, taken when the first message comes: the lanes stride
// through all of them at once, which large pages make cheaper (common/large_buffer.h).
class LaneBuffers {
 public:
  LaneBuffers(size_t lanes, size_t blockLength) : lanes_(lanes), blockLength_(blockLength) {}

  // The lane's block; null when no memory could be had.
  unsigned char* Reserve(size_t lane) {
    if (!arena_) arena_ = AllocateLargeBuffer(lanes_ * blockLength_);
    return arena_ ? arena_.get() + lane * blockLength_ : nullptr;
  }

  const unsigned char* Data(size_t lane) const { return arena_.get() + lane * blockLength_; }

 private:
  size_t lanes_;
  size_t blockLength_;
  LargeBuffer arena_;
};

// What one lane hashes: a whole file of at most one block, or a block of a larger one.
struct LaneMessage {
  std::shared_ptr<SplitFile> split;  // null for a whole file
  size_t index = 0;                  // the file's, or the block's in split
  size_t length = 0;
  int64_t size = 0;  // a whole file's
};

// Fills the next lanes on a thread of its own while the current ones are hashed: a
// job's reading (a copy out of the page cache, for a cached file) and its hashing take
// turns no more.
class ReadAhead {
 public:
  explicit ReadAhead(std::function<void()> fill) : fill_(std::move(fill)) {}

  ~ReadAhead() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // False when no thread could be had; the caller then fills in turn.
  bool Start() {
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { Run(); });
      } catch (const std::system_error&) {
        return false;
      }
    }
    {
      std::lock_guard lock(mutex_);
      pending_ = true;
    }
    wake_.notify_all();
    return true;
  }

  void Wait() {
    std::unique_lock lock(mutex_);
    filled_.wait(lock, [this] { return !pending_; });
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return pending_ || quit_; });
      if (quit_) return;
      lock.unlock();
      fill_();
      lock.lock();
      pending_ = false;
      filled_.notify_all();
    }
  }

  std::function<void()> fill_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable filled_;
  bool pending_ = false;
  bool quit_ = false;
  std::thread thread_;
};

namespace {

// The lanes hash blocks of the lists' length; other lengths go file by file.
constexpr int64_t kBlockLength = kListBlockSize.InBytes();
constexpr size_t kMaxLanes = 32;
// Other block lengths stream through a buffer this large, which stays in cache.
constexpr size_t kReadPiece = 128 * 1024;

size_t BlockCount(int64_t length) { return static_cast<size_t>((length + kBlockLength - 1) / kBlockLength); }

int64_t BlockWant(int64_t length, size_t block) {
  return std::clamp<int64_t>(length - static_cast<int64_t>(block) * kBlockLength, 0, kBlockLength);
}

FileDigest Finished(FeatureDigestState& state, int64_t size) {
  char digest[32];
  state.Finish(digest);
  return FileDigest::OfHex(std::string_view(digest, sizeof digest), size);
}

FileDigest DigestOfOneBlock(const Md5Digest* md5, int64_t size) {
  FeatureDigestState state;
  if (md5) state.AddBlockMd5(md5->data());
  return Finished(state, size);
}

// Blocks longer than a lane's buffer stream through one buffer, forward, the length
// asked again after each block and each short read, so that a growing file is read to
// its end, its blocks cut where the lanes cut them. False when afterBlock stopped the
// digest; result stays unread when a read failed.
bool StreamFile(ReadOnlyFile& file, BlockSize blockSize, std::span<unsigned char> buffer,
                const std::function<void(int64_t)>& onPiece, const std::function<bool()>& afterBlock,
                FileDigest& result) {
  FeatureDigestState state(blockSize);
  int64_t length = file.LengthAtOpen();
  int64_t position = 0;
  while (length >= 0 && position < length) {
    const size_t want = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(buffer.size()), state.BlockLength() - state.BlockBytes()));
    const int64_t got = file.Read(buffer.data(), want);
    // A digest of the blocks before a failed read is one no client could ever match.
    if (got < 0) return true;
    if (got == 0) break;  // the file got shorter while it was read
    state.Update(buffer.data(), static_cast<size_t>(got));
    position += got;
    onPiece(got);
    if (state.BlockBytes() > 0 && static_cast<size_t>(got) == want) continue;
    if (!afterBlock()) return false;
    length = file.Size();
  }
  result = Finished(state, std::max<int64_t>(file.Size(), 0));
  return true;
}

}  // namespace

LaneDigestWork::LaneDigestWork(const std::vector<std::string>& paths, BlockSize blockSize)
    : paths_(paths), blockSize_(blockSize), results_(paths.size()), done_(paths.size(), false) {}

LaneDigestWork::~LaneDigestWork() = default;

void LaneDigestWork::Work(const std::function<bool()>& afterBlock, Reading reading) {
  auto goOn = [this, &afterBlock] {
    if (!afterBlock || afterBlock()) return true;
    Stop();
    return false;
  };
  if (blockSize_ != kListBlockSize) {
    WorkFileByFile(goOn);
    return;
  }
  const auto lanes = std::min<size_t>(kMaxLanes, static_cast<size_t>(Md5PathLanes(Md5PathInUse().path)));
  LaneBuffers buffers[2] = {LaneBuffers(lanes, static_cast<size_t>(kBlockLength)),
                            LaneBuffers(lanes, static_cast<size_t>(kBlockLength))};
  std::vector<LaneMessage> messages[2];
  size_t current = 0;
  // The reader leaves afterBlock, which may pump a window, to this thread.
  ReadAhead ahead([&] { Fill(buffers[1 - current], lanes, messages[1 - current], [this] { return !Stopped(); }); });
  for (;;) {
    // Blocks the last hashing queued (a file that grew) may have come after the reader
    // looked.
    if (messages[current].empty()) Fill(buffers[current], lanes, messages[current], goOn);
    if (Stopped() || messages[current].empty()) return;
    const bool readingAhead = reading == Reading::Ahead && ahead.Start();
    Hash(buffers[current], messages[current]);
    if (!readingAhead) continue;
    ahead.Wait();
    current = 1 - current;
    if (!messages[current].empty() && !goOn()) return;
  }
}

// Fills the free lanes: blocks of a file already open first, then the next files.
// Leaves lanes free when nothing is left to take or the work stopped.
void LaneDigestWork::Fill(LaneBuffers& buffers, size_t lanes, std::vector<LaneMessage>& messages,
                          const std::function<bool()>& afterBlock) {
  while (messages.size() < lanes) {
    std::unique_lock lock(mutex_);
    if (stopped_) return;
    if (!splits_.empty()) {
      std::shared_ptr<SplitFile> split = splits_.front();
      const size_t first = split->nextBlock;
      const size_t count = std::min(lanes - messages.size(), split->blocks - first);
      split->nextBlock += count;
      split->blocksInWork += count;
      if (split->nextBlock == split->blocks) splits_.pop_front();
      const int64_t length = split->length;
      lock.unlock();
      for (size_t block = first; block < first + count; ++block) {
        if (ReadBlock(split, block, length, buffers, messages) && !afterBlock()) return;
      }
      continue;
    }
    if (nextFile_ == paths_.size()) {
      // A file another thread is opening may still bring blocks to share.
      if (opening_ == 0) return;
      queued_.wait(lock, [this] { return stopped_ || !splits_.empty() || opening_ == 0; });
      continue;
    }
    const size_t index = nextFile_++;
    ++opening_;
    lock.unlock();
    const bool going = TakeFile(index, buffers, messages, afterBlock);
    lock.lock();
    --opening_;
    lock.unlock();
    queued_.notify_all();
    if (!going) return;
  }
}

// Opens the file; a small one goes into the next lane, a larger one is queued for its
// blocks. False when afterBlock stopped the work.
bool LaneDigestWork::TakeFile(size_t index, LaneBuffers& buffers, std::vector<LaneMessage>& messages,
                              const std::function<bool()>& afterBlock) {
  auto file = std::make_unique<ReadOnlyFile>();
  if (!file->Open(paths_[index])) {
    FinishFile(index, FileDigest{});
    return true;
  }
  const int64_t length = file->LengthAtOpen();
  if (length > kBlockLength) {
    auto split = std::make_shared<SplitFile>();
    split->index = index;
    split->file = std::move(file);
    split->length = length;
    split->blocks = BlockCount(length);
    split->md5s.resize(split->blocks);
    split->blockBytes.resize(split->blocks);
    std::lock_guard lock(mutex_);
    splits_.push_back(std::move(split));
    return true;
  }
  if (length <= 0) {
    FinishFile(index, DigestOfOneBlock(nullptr, 0));
    return true;
  }
  unsigned char* buffer = buffers.Reserve(messages.size());
  const int64_t got = buffer ? file->Read(buffer, static_cast<size_t>(length)) : -1;
  if (got < 0) {
    FinishFile(index, FileDigest{});
    return true;
  }
  // A file that got shorter since its open is as long as it now says.
  const int64_t size = got == length ? length : std::max<int64_t>(file->Size(), 0);
  if (got == 0) {
    FinishFile(index, DigestOfOneBlock(nullptr, size));
    return true;
  }
  bytesDone_ += got;
  messages.push_back(LaneMessage{nullptr, index, static_cast<size_t>(got), size});
  return afterBlock();
}

// Reads one block into the next lane; false when it brought no bytes, and then it is
// done with already.
bool LaneDigestWork::ReadBlock(const std::shared_ptr<SplitFile>& split, size_t block, int64_t length,
                               LaneBuffers& buffers, std::vector<LaneMessage>& messages) {
  const int64_t want = BlockWant(length, block);
  unsigned char* buffer = buffers.Reserve(messages.size());
  const int64_t got =
      buffer ? split->file->ReadAt(static_cast<int64_t>(block) * kBlockLength, buffer, static_cast<size_t>(want)) : -1;
  split->blockBytes[block] = std::max<int64_t>(got, 0);
  if (got > 0) {
    bytesDone_ += got;
    messages.push_back(LaneMessage{split, block, static_cast<size_t>(got), 0});
    return true;
  }
  if (got < 0) {
    std::lock_guard lock(mutex_);
    split->failed = true;
  }
  BlockDone(split);
  return false;
}

void LaneDigestWork::Hash(const LaneBuffers& buffers, std::vector<LaneMessage>& messages) {
  std::span<const unsigned char> spans[kMaxLanes];
  Md5Digest digests[kMaxLanes];
  const size_t count = messages.size();
  for (size_t lane = 0; lane < count; ++lane) spans[lane] = {buffers.Data(lane), messages[lane].length};
  Md5DigestMany(std::span(spans, count), std::span(digests, count));
  for (size_t lane = 0; lane < count; ++lane) {
    LaneMessage& message = messages[lane];
    if (message.split) {
      message.split->md5s[message.index] = digests[lane];
      BlockDone(message.split);
    } else {
      FinishFile(message.index, DigestOfOneBlock(&digests[lane], message.size));
    }
  }
  messages.clear();
}

void LaneDigestWork::BlockDone(const std::shared_ptr<SplitFile>& split) {
  {
    std::lock_guard lock(mutex_);
    if (--split->blocksInWork > 0 || split->nextBlock < split->blocks) return;
  }
  FinishSplit(split);
}

// Digests the blocks read whole, and the first one that was not. A file that grew
// meanwhile is queued again from that block on, so it is digested as it ends.
void LaneDigestWork::FinishSplit(const std::shared_ptr<SplitFile>& split) {
  if (split->failed) {
    FinishFile(split->index, FileDigest{});
    return;
  }
  FeatureDigestState state;
  int64_t covered = 0;
  for (size_t block = 0; block < split->blocks; ++block) {
    const int64_t bytes = split->blockBytes[block];
    if (bytes > 0) state.AddBlockMd5(split->md5s[block].data());
    covered += bytes;
    if (bytes < BlockWant(split->length, block)) break;
  }
  const int64_t now = split->file->Size();
  if (now > covered) {
    {
      std::lock_guard lock(mutex_);
      split->length = now;
      split->blocks = BlockCount(now);
      split->nextBlock = static_cast<size_t>(covered / kBlockLength);
      split->md5s.resize(split->blocks);
      split->blockBytes.resize(split->blocks);
      splits_.push_back(split);
    }
    queued_.notify_all();
    return;
  }
  split->file->Close();
  FinishFile(split->index, Finished(state, now >= 0 ? now : covered));
}

void LaneDigestWork::WorkFileByFile(const std::function<bool()>& afterBlock) {
  std::vector<unsigned char> scratch(kReadPiece);
  auto onPiece = [this](int64_t got) { bytesDone_ += got; };
  for (;;) {
    size_t index = 0;
    {
      std::lock_guard lock(mutex_);
      if (stopped_ || nextFile_ == paths_.size()) return;
      index = nextFile_++;
    }
    ReadOnlyFile file;
    FileDigest result;
    if (file.Open(paths_[index]) && !StreamFile(file, blockSize_, scratch, onPiece, afterBlock, result)) return;
    FinishFile(index, std::move(result));
  }
}

void LaneDigestWork::FinishFile(size_t index, FileDigest digest) {
  results_[index] = std::move(digest);
  {
    std::lock_guard lock(mutex_);
    done_[index] = true;
    filesDone_.fetch_add(1);
  }
  finished_.notify_all();
}

void LaneDigestWork::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  finished_.notify_all();
  queued_.notify_all();
}

bool LaneDigestWork::Stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

bool LaneDigestWork::WaitFor(size_t index, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  finished_.wait_for(lock, timeout, [&] { return done_[index] || stopped_; });
  return done_[index];
}

void LaneDigestWork::WaitForAll() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return filesDone_.load() == paths_.size() || stopped_; });
}

FileDigest LaneDigestWork::Take(size_t index) { return std::move(results_[index]); }

WorkProgress LaneDigestWork::Progress() const {
  return WorkProgress{static_cast<int64_t>(filesDone_.load()), static_cast<int64_t>(paths_.size()), bytesDone_.load(), 0};
}

}  // namespace tarvelo
