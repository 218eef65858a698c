#include "scan/scan_run.h"

#include <atomic>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "common/run_pumping.h"
#include "scan/exclude_rules.h"

namespace tarvelo {
namespace {

// Atomic because walk threads add to these at the same time; RunScan reads them once the walk has
// returned.
struct ExcludedCounts {
  std::atomic<size_t> files{0};
  std::atomic<size_t> folders{0};
};

// The walk asks from several threads. Once stop is set it leaves everything out, so a
// walk nobody waits for any more ends soon.
SourcePathFilter MakeWalkFilter(const ScanRequest& request, ExcludeRules& rules, ExcludedCounts& counts,
                                const std::atomic<bool>& stop) {
  return [&request, &rules, &counts, &stop](const std::string& fullPath) {
    if (stop) return true;
    switch (rules.LeavesOutOfWalk(fullPath, request.root)) {
      case WalkExclusion::File: ++counts.files; return true;
      case WalkExclusion::Folder: ++counts.folders; return true;
      case WalkExclusion::Kept: break;
    }
    return request.leaveOut && request.leaveOut(fullPath);
  };
}

// Call it after the walk: until then an exclude may still find its first match.
void ReportUnusedExcludes(const ExcludeRules& rules, ScanReport& report) {
  for (const std::string& pattern : rules.UnusedPatterns()) report.UnusedExclude(ExcludeKind::Pattern, pattern);
  for (const std::string& name : rules.UnusedFolderNames()) report.UnusedExclude(ExcludeKind::FolderName, name);
}

// The cache is read on a thread of its own while the tree is walked; without a thread,
// when it is taken.
class CacheLoad {
 public:
  explicit CacheLoad(const DigestCacheUse& use) : use_(use) {
    // With no thread started here, Take loads in place, as it also does when the thread cannot be
    // created.
    if (!use.file || use.ignoreContents) return;
    try {
      thread_ = std::thread([this] { loaded_ = LoadDigestCache(use_); });
    } catch (const std::system_error&) {
    }
  }

  ~CacheLoad() {
    // Still joinable when Take was never reached, for example after an exception in the walk;
    // destroying a joinable std::thread would end the program.
    if (thread_.joinable()) thread_.join();
  }

  CacheLoad(const CacheLoad&) = delete;
  CacheLoad& operator=(const CacheLoad&) = delete;

  LoadedDigestCache Take() {
    if (!thread_.joinable()) return LoadDigestCache(use_);
    // loaded_ belongs to the thread until this join.
    thread_.join();
    return std::move(loaded_);
  }

 private:
  const DigestCacheUse& use_;
  LoadedDigestCache loaded_;
  std::thread thread_;
};

// paths holds the files' full paths, moved out of files. False when a pump said stop.
bool MakeRows(std::vector<SourceFile>& files, const std::vector<std::string>& paths, ScanDigests& digests,
              ScanReport& report, std::vector<FileEntry>& rows) {
  if (!digests.Start()) return false;
  rows.reserve(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    std::string& name = files[i].relativeName;
    report.RowStarting(name);
    if (!report.Pump() || !digests.WaitFor(i)) return false;
    FileDigest digest = digests.Take(i);
    if (!digest.read) {
      digest.size = 0;
      report.UnreadableFile(name);
    }
    // The walk named it relative to the root only when it lies inside: then its name is
    // shorter than its path.
    if (name.size() == paths[i].size()) report.OutsideRoot(name);
    rows.push_back(FileEntry{std::move(name), digest.Hex(), digest.size, {}});
    report.RowDone(rows.back());
    if (!report.Pump()) return false;
  }
  digests.Finish();
  return true;
}

}  // namespace

// What the walk tells, kept while it runs on a thread of its own and told afterwards on
// the caller's, in walk order.
struct WalkNotes {
  std::vector<std::pair<bool, SourceFile>> notes;  // true: a special file, false: an unlistable folder

  void TellTo(ScanReport& report) const {
    for (const auto& [special, file] : notes) {
      if (special) {
        report.SkippedSpecialFile(file);
      } else {
        report.UnreadableFolder(file);
      }
    }
  }
};

ScanResult RunScan(const ScanRequest& request, ScanReport& report) {
  CacheLoad cache(request.cache);
  ExcludeRules rules(request.excludePatterns, request.excludeFolderNames);
  ExcludedCounts excluded;
  std::atomic<bool> stop{false};
  std::atomic<size_t> found{0};
  WalkNotes walkNotes;
  std::vector<SourceFile> files;
  std::vector<std::string> paths;
  std::optional<ScanDigests> digests;
  // The walk and the cache's stamps ask the file system once per file: the caller's
  // thread pumps meanwhile and tells how many files the walk has found.
  const bool going = RunPumping(
      report,
      [&] {
        files = CollectSourceFiles(
            request.sources, request.root, MakeWalkFilter(request, rules, excluded, stop),
            [&walkNotes](const SourceFile& file) { walkNotes.notes.emplace_back(true, file); }, request.jobs,
            [&walkNotes](const SourceFile& folder) { walkNotes.notes.emplace_back(false, folder); }, &found);
        if (stop) return;
        paths.reserve(files.size());
        for (SourceFile& file : files) paths.push_back(std::move(file.fullPath));
        digests.emplace(paths, request.cache, cache.Take(), request.jobs, request.countBytes, report);
      },
      [&] { report.SetProgress(WorkProgress{.done = static_cast<int64_t>(found), .walking = true}); }, &stop);
  ScanResult result;
  result.excludedFiles = excluded.files;
  result.excludedFolders = excluded.folders;
  if (!going || !digests) {
    result.stopped = true;
    return result;
  }
  walkNotes.TellTo(report);
  ReportUnusedExcludes(rules, report);
  result.stopped = !MakeRows(files, paths, *digests, report, result.rows);
  result.digests = digests->Counts();
  return result;
}

std::vector<FileDigest> DigestListedFiles(const std::vector<std::string>& paths, const DigestCacheUse& cache,
                                          int jobs, bool countBytes, ScanReport& report) {
  return DigestListedFiles(paths, cache, LoadDigestCache(cache), jobs, countBytes, report);
}

std::vector<FileDigest> DigestListedFiles(const std::vector<std::string>& paths, const DigestCacheUse& cache,
                                          LoadedDigestCache loaded, int jobs, bool countBytes, ScanReport& report) {
  ScanDigests digests(paths, cache, std::move(loaded), jobs, countBytes, report);
  std::vector<FileDigest> results(paths.size());
  if (!digests.Start()) return results;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!digests.WaitFor(i)) return results;
    results[i] = digests.Take(i);
  }
  digests.Finish();
  return results;
}

}  // namespace tarvelo
