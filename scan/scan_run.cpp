#include "scan/scan_run.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

#include "scan/exclude_rules.h"

namespace tarvelo {
namespace {

struct ExcludedCounts {
  std::atomic<size_t> files{0};
  std::atomic<size_t> folders{0};
};

// The walk asks from several threads.
SourcePathFilter MakeWalkFilter(const ScanRequest& request, ExcludeRules& rules, ExcludedCounts& counts) {
  return [&request, &rules, &counts](const std::string& fullPath) {
    switch (rules.LeavesOutOfWalk(fullPath, request.root)) {
      case WalkExclusion::File: ++counts.files; return true;
      case WalkExclusion::Folder: ++counts.folders; return true;
      case WalkExclusion::Kept: break;
    }
    return request.leaveOut && request.leaveOut(fullPath);
  };
}

void ReportUnusedExcludes(const ExcludeRules& rules, ScanReport& report) {
  for (const std::string& pattern : rules.UnusedPatterns()) report.UnusedExclude(ExcludeKind::Pattern, pattern);
  for (const std::string& name : rules.UnusedFolderNames()) report.UnusedExclude(ExcludeKind::FolderName, name);
}

// The cache is read on a thread of its own while the tree is walked; without a thread,
// when it is taken.
class CacheLoad {
 public:
  explicit CacheLoad(const DigestCacheUse& use) : use_(use) {
    if (!use.file || use.ignoreContents) return;
    try {
      thread_ = std::thread([this] { loaded_ = LoadDigestCache(use_); });
    } catch (const std::system_error&) {
    }
  }

  ~CacheLoad() {
    if (thread_.joinable()) thread_.join();
  }

  CacheLoad(const CacheLoad&) = delete;
  CacheLoad& operator=(const CacheLoad&) = delete;

  LoadedDigestCache Take() {
    if (!thread_.joinable()) return LoadDigestCache(use_);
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

ScanResult RunScan(const ScanRequest& request, ScanReport& report) {
  CacheLoad cache(request.cache);
  ExcludeRules rules(request.excludePatterns, request.excludeFolderNames);
  ExcludedCounts excluded;
  std::vector<SourceFile> files = CollectSourceFiles(
      request.sources, request.root, MakeWalkFilter(request, rules, excluded),
      [&report](const SourceFile& file) { report.SkippedSpecialFile(file); }, request.jobs,
      [&report](const SourceFile& folder) { report.UnreadableFolder(folder); });
  ReportUnusedExcludes(rules, report);

  ScanResult result;
  result.excludedFiles = excluded.files;
  result.excludedFolders = excluded.folders;
  std::vector<std::string> paths;
  paths.reserve(files.size());
  for (SourceFile& file : files) paths.push_back(std::move(file.fullPath));
  ScanDigests digests(paths, request.cache, cache.Take(), request.jobs, request.countBytes, report);
  result.stopped = !MakeRows(files, paths, digests, report, result.rows);
  result.digests = digests.Counts();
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
