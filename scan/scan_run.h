// The scan: the walk of the sources, the digests (through the cache when there is one)
// and the rows, in walk order. tarvelo-cli scan and the tool's processing run both run
// it, and tarvelo-cli verify runs its digest stage; each hears of it through its own
// ScanReport.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/entry_list.h"
#include "digest/lane_digest.h"
#include "digest/parallel_digest.h"
#include "scan/scan_digests.h"
#include "scan/scan_report.h"
#include "scan/source_walk.h"

namespace tarvelo {

struct ScanRequest {
  std::vector<std::string> sources;  // full paths of files and folders, walked in this order
  std::string root;                  // the list names files relative to it
  std::vector<std::string> excludePatterns;     // as ExcludeRules takes them
  std::vector<std::string> excludeFolderNames;
  SourcePathFilter leaveOut;  // left out without a count: the files the scan keeps itself
  int jobs = DefaultDigestJobs();
  DigestCacheUse cache;
  bool countBytes = false;  // the progress names the bytes to read (see ScanDigests)
};

struct ScanResult {
  // In walk order, without size texts; an unreadable file's row has an empty digest and
  // size 0.
  std::vector<FileEntry> rows;
  size_t excludedFiles = 0;    // files the patterns left out
  size_t excludedFolders = 0;  // folders the patterns or folder names left out, not entered
  DigestCounts digests;
  bool stopped = false;  // a pump said stop; rows holds those made until then
};

// The walk (CollectSourceFiles, on up to jobs threads), the excludes that left nothing
// out, then each row as its digest comes in, pumping after its RowStarting and its
// RowDone and while it waits. The cache is written after the last row.
ScanResult RunScan(const ScanRequest& request, ScanReport& report);

// The digest stage alone, for files named one by one (the rows of a list being
// verified): one result per path, whatever the path names, in order.
std::vector<FileDigest> DigestListedFiles(const std::vector<std::string>& paths, const DigestCacheUse& cache,
                                          int jobs, bool countBytes, ScanReport& report);
// The same with the cache already loaded from cache's file.
std::vector<FileDigest> DigestListedFiles(const std::vector<std::string>& paths, const DigestCacheUse& cache,
                                          LoadedDigestCache loaded, int jobs, bool countBytes, ScanReport& report);

}  // namespace tarvelo
