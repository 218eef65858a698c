/*
 * Stages a plan's files on several threads that share one Progress. Each worker claims the next
 * index, downloads or copies that file with one retry, and leaves its failure and byte count in
 * the slots of that index, which no other worker writes. The calling thread meanwhile reports
 * progress about every 200 ms, then joins the workers and gathers the slots in plan order.
 */
#include "update/stage_files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/file_system.h"
#include "common/row_file_path.h"
#include "update/staging.h"

namespace tarvelo {
namespace {

// One retry: a file that changed under the copy, a flaky source or a cut connection gets
// a second chance.
template <typename StageOnce>
std::optional<StageFailure> StageTwice(StageOnce stageOnce) {
  if (!stageOnce()) return std::nullopt;
  // The second try's failure is the one returned. A download cut off the first time can continue
  // here from its partial file.
  return stageOnce();
}

std::optional<StageFailure> StageOne(const UpdateRequest& request, const FileToStage& item, size_t k,
                                     std::atomic<int64_t>& bytesRead) {
  const FileEntry& row = request.rows[item.row];
  const std::string staged = request.state.Staging() + kPathSeparator + StagedName(k);
  if (item.source == FileSource::Base && IsHttpUrl(request.base)) {
    const Download download{RowFileUrl(request.base, row.FileName),
                            request.state.Partial() + kPathSeparator + PartialDownloadName(row), staged,
                            request.http};
    return StageTwice([&] { return StageDownload(download, row, bytesRead); });
  }
  const std::string from = item.source == FileSource::Folder ? item.from : RowFilePath(request.base, row.FileName);
  int64_t copied = 0;
  std::optional<StageFailure> failure = StageTwice([&] { return StageFile(from, staged, row, copied); });
  // StageFile adds to `copied` on both tries, so a 100-byte file read twice counts 200. Unlike a
  // download's, these bytes reach the progress only once the copy has ended.
  bytesRead += copied;
  return failure;
}

struct Progress {
  std::vector<std::atomic<int64_t>> bytes;
  std::vector<std::optional<StageFailure>> failures;
  std::atomic<size_t> next{0};
  std::atomic<size_t> filesDone{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::condition_variable workersDone;
  size_t workersLeft = 0;

  explicit Progress(size_t count) : bytes(count), failures(count) {}
};

// Takes the next file until none is left, or until one has failed: the run is lost then,
// and the files still waiting are not worth fetching.
void Work(const UpdateRequest& request, const std::vector<FileToStage>& items, Progress& progress) {
  // No index is claimed once a failure is seen, but files already claimed are still finished.
  for (size_t k; !progress.failed && (k = progress.next++) < items.size();) {
    progress.failures[k] = StageOne(request, items[k], k, progress.bytes[k]);
    if (progress.failures[k]) progress.failed = true;
    ++progress.filesDone;
  }
  // Counted down under the mutex, so the waiting thread cannot miss the notification between its
  // check and its sleep.
  std::lock_guard lock(progress.mutex);
  if (--progress.workersLeft == 0) progress.workersDone.notify_all();
}

}  // namespace

std::string StagedName(size_t k) { return std::to_string(k); }

StagedFiles StageFiles(const UpdateRequest& request, const std::vector<FileToStage>& items, WorkReport& report) {
  Progress progress(items.size());
  int64_t bytesTotal = 0;
  for (const FileToStage& item : items) bytesTotal += request.rows[item.row].Size;
  // Copies run side by side as downloads do: each one's hashing and flush to the disk
  // then overlap another's reading.
  const size_t workers = std::max<size_t>(1, std::min(static_cast<size_t>(std::max(request.jobs, 1)), items.size()));
  // Set before any thread starts, as each counts it down. With 8 jobs and 3 files it is 3; with no
  // files, 1 worker that finds nothing.
  progress.workersLeft = workers;
  std::vector<std::thread> threads;
  for (size_t i = 0; i < workers; ++i) threads.emplace_back(Work, std::cref(request), std::cref(items), std::ref(progress));
  const auto tell = [&] {
    int64_t bytesDone = 0;
    for (const std::atomic<int64_t>& bytes : progress.bytes) bytesDone += bytes;
    report.SetProgress({static_cast<int64_t>(progress.filesDone.load()), static_cast<int64_t>(items.size()),
                        bytesDone, bytesTotal});
  };
  {
    std::unique_lock lock(progress.mutex);
    while (!progress.workersDone.wait_for(lock, std::chrono::milliseconds(200),
                                          [&] { return progress.workersLeft == 0; })) {
      lock.unlock();
      tell();
      lock.lock();
    }
  }
  for (std::thread& thread : threads) thread.join();
  StagedFiles staged;
  for (size_t k = 0; k < items.size(); ++k) {
    staged.bytesRead.push_back(progress.bytes[k]);
    // Indices are claimed in order and claimed files are finished, so every file before `failedAt`
    // is staged; later ones may never have been tried.
    if (progress.failures[k] && !staged.failure) {
      staged.failure = progress.failures[k];
      staged.failedAt = k;
    }
  }
  return staged;
}

}  // namespace tarvelo
