// Options shared by the commands that digest many files: --jobs, --cache, and the
// progress line they draw on a terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "common/work_report.h"
#include "digest/digest_cache.h"
#include "scan/scan_digests.h"

namespace tarvelo::cli {

inline constexpr int kMaxJobs = 256;

// A whole number from 1 to kMaxJobs, or nullopt.
std::optional<int> ParseJobs(std::string_view text);

// --jobs N, checked by ParseJobs.
CliOption JobsOption(int& jobs);

// Bytes in decimal units, as rates are given: "56.7 MB", or "1.23 GB" from 1e9 on.
std::string FormatBytes(int64_t bytes);

// The progress line: "files done/total, bytes, MB/s, time left". elapsedSeconds > 0
// gives a rate; the time left is shown once bytes have been hashed. During the walk:
// "12000 files found".
std::string FormatProgressLine(const WorkProgress& progress, double elapsedSeconds);

// Why a file may not be replaced by a cache, after "the cache FILE "; empty when it may.
std::string CacheTargetProblem(CacheFileKind kind);

// --cache FILE. What FILE names is looked at when the option is read, before any work: a
// cache replaces only a missing or empty file or an earlier cache, never a program, a
// list, a device or a folder given by mistake. --no-cache sets ignoreContents.
CliOption CacheFileOption(DigestCacheUse& cache);

}  // namespace tarvelo::cli
