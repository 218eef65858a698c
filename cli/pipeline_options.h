// Options shared by the commands that digest many files: --jobs, --exclude, --quiet,
// --cache, and the progress line they draw on a terminal.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "cli/command_line.h"
#include "scan/parallel_digest.h"

namespace tarvelo::cli {

inline constexpr int kMaxJobs = 256;

// A whole number from 1 to kMaxJobs, or nullopt.
std::optional<int> ParseJobs(std::string_view text);

// --jobs N, checked by ParseJobs.
CliOption JobsOption(int& jobs);

// Bytes in decimal units, as rates are given: "56.7 MB", or "1.23 GB" from 1e9 on.
std::string FormatBytes(int64_t bytes);

// The progress line: "files done/total, bytes, MB/s, time left". elapsedSeconds > 0
// gives a rate; the time left is shown once bytes have been hashed.
std::string FormatProgressLine(const DigestProgress& done, size_t totalFiles, int64_t totalBytes,
                               double elapsedSeconds);

// Digests paths on jobs threads. While it runs, and only when err is a terminal and
// quiet is not set, the progress line is redrawn in place on err and erased at the end.
std::vector<FileDigest> DigestWithProgress(const std::vector<std::string>& paths, int jobs, bool quiet,
                                           CliContext& context);

struct CacheOptions {
  std::optional<std::string> file;  // --cache FILE
  bool ignoreContents = false;      // --no-cache: every file is read, the cache written afresh
};

// --cache FILE. What FILE names is looked at when the option is read, before any work: a
// cache replaces only a missing or empty file or an earlier cache, never a program, a
// list, a device or a folder given by mistake.
CliOption CacheFileOption(CacheOptions& cache);

// As DigestWithProgress; with a cache file, a file whose stamp the cache holds is not
// read, and the cache is written again after the run when it changed. A cache that
// cannot be used costs one warning on err, never a digest. command names the warning.
std::vector<FileDigest> DigestThroughCache(const std::vector<std::string>& paths, const CacheOptions& cache,
                                           int jobs, bool quiet, std::string_view command, CliContext& context);

}  // namespace tarvelo::cli
