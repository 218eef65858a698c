// The feature digests of many files on the MD5 lanes of the path in use. A thread fills
// its lanes with whole files of at most one block, or with blocks of a larger file,
// and hashes them at once; a thread that works alone has a reader fill its next lanes
// meanwhile. The blocks of a larger file are read at their offsets, so every thread can
// take some of them while the file stays open once. A thread holds one block's buffer
// per lane (two with a reader), whatever the files, and no more.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/work_report.h"
#include "digest/block_size.h"
#include "digest/file_digest.h"

namespace tarvelo {

struct SplitFile;
class LaneBuffers;
struct LaneMessage;

// One digest of many files, shared by every thread that calls Work. A file of at most
// one block is read in one piece, as long as its open found it; a larger file that
// grows while it is read is read on to its end.
// Several threads overlap one another's reading and hashing; one alone needs a reader.
enum class Reading { InTurn, Ahead };

class LaneDigestWork {
 public:
  // paths must outlive the work. A block size other than the lists' is hashed file by
  // file, on one lane.
  LaneDigestWork(const std::vector<std::string>& paths, BlockSize blockSize = kListBlockSize);
  ~LaneDigestWork();
  LaneDigestWork(const LaneDigestWork&) = delete;
  LaneDigestWork& operator=(const LaneDigestWork&) = delete;

  // One thread's share; returns when nothing is left to take or the work stopped.
  // Blocks another thread took may still be in work then. afterBlock runs on this
  // thread after each block it reads itself and after each set of lanes its reader
  // filled; when it returns false the work stops.
  void Work(const std::function<bool()>& afterBlock = nullptr, Reading reading = Reading::Ahead);
  // Makes every thread leave Work soon; unfinished files never get a result.
  void Stop();
  bool Stopped() const;

  // Wait at most timeout; true once the file's result is in.
  bool WaitFor(size_t index, std::chrono::milliseconds timeout);
  // Waits until every result is in or the work stopped.
  void WaitForAll();
  // A result that is in, moved out.
  FileDigest Take(size_t index);
  // Files finished of all, and the bytes read for hashing so far, also inside files still
  // in work; the bytes to read are not known here.
  WorkProgress Progress() const;

 private:
  void Fill(LaneBuffers& buffers, size_t lanes, std::vector<LaneMessage>& messages,
            const std::function<bool()>& afterBlock);
  bool TakeFile(size_t index, LaneBuffers& buffers, std::vector<LaneMessage>& messages,
                const std::function<bool()>& afterBlock);
  bool ReadBlock(const std::shared_ptr<SplitFile>& split, size_t block, int64_t length, LaneBuffers& buffers,
                 std::vector<LaneMessage>& messages);
  void Hash(const LaneBuffers& buffers, std::vector<LaneMessage>& messages);
  void BlockDone(const std::shared_ptr<SplitFile>& split);
  void FinishSplit(const std::shared_ptr<SplitFile>& split);
  void WorkFileByFile(const std::function<bool()>& afterBlock);
  void FinishFile(size_t index, FileDigest digest);

  const std::vector<std::string>& paths_;
  const BlockSize blockSize_;
  std::vector<FileDigest> results_;

  mutable std::mutex mutex_;
  std::condition_variable finished_;  // a file finished, or the work stopped
  std::vector<bool> done_;
  size_t nextFile_ = 0;
  std::deque<std::shared_ptr<SplitFile>> splits_;  // files with blocks left to hand out
  size_t opening_ = 0;                             // files taken and not yet read or queued
  std::condition_variable queued_;                 // a split was queued, or an opening ended
  bool stopped_ = false;

  std::atomic<size_t> filesDone_{0};
  std::atomic<int64_t> bytesDone_{0};
};

}  // namespace tarvelo
