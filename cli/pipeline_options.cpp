#include "cli/pipeline_options.h"

#include <cstdio>

#include "common/file_system.h"
#include "digest/digest_cache.h"

namespace tarvelo::cli {
namespace {

std::string FormatDuration(double seconds) {
  // Adding 0.5 rounds to the nearest second before splitting: 59.6 gives "1:00" and 3725 gives
  // "1:02:05".
  auto whole = static_cast<long long>(seconds + 0.5);
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

}  // namespace

// Missing, empty and earlier cache files give an empty string, meaning the file may be replaced.
std::string CacheTargetProblem(CacheFileKind kind) {
  switch (kind) {
    case CacheFileKind::Missing:
    case CacheFileKind::Empty:
    case CacheFileKind::Cache: break;
    case CacheFileKind::OtherFile: return "is a file of other content, not a cache; it is left as it is";
    case CacheFileKind::Unreadable: return "cannot be read, so it cannot be told to be a cache; it is left as it is";
    case CacheFileKind::Folder: return "is a folder; a cache is a file";
    case CacheFileKind::Special: return "is a device, a pipe or a socket; a cache is a regular file";
  }
  return "";
}

std::string FormatBytes(int64_t bytes) {
  char text[32];
  double value = static_cast<double>(bytes);
  // The unit is chosen before rounding, so 999,960,000 bytes print as "1000.0 MB".
  if (value >= 1e9) {
    std::snprintf(text, sizeof text, "%.2f GB", value / 1e9);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", value / 1e6);
  }
  return text;
}

std::optional<int> ParseJobs(std::string_view text) {
  // Three digits at most keep the sum below from overflowing. Signs and spaces are refused, while
  // leading zeros pass: "008" is 8.
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  if (value < 1 || value > kMaxJobs) return std::nullopt;
  return value;
}

CliOption JobsOption(int& jobs) {
  return {"--jobs", true, [&jobs](const std::string& value) {
            std::optional<int> parsed = ParseJobs(value);
            if (!parsed) {
              return "--jobs must be a whole number from 1 to " + std::to_string(kMaxJobs) + ", not '" + value + "'";
            }
            jobs = *parsed;
            return std::string();
          }};
}

std::string FormatProgressLine(const WorkProgress& progress, double elapsedSeconds) {
  if (progress.walking) return std::to_string(progress.done) + " files found";
  std::string line = std::to_string(progress.done) + "/" + std::to_string(progress.total) + " files, " +
                     FormatBytes(progress.bytesDone) + " of " + FormatBytes(progress.bytesTotal);
  if (elapsedSeconds > 0) {
    double rate = static_cast<double>(progress.bytesDone) / elapsedSeconds;
    char text[32];
    std::snprintf(text, sizeof text, ", %.1f MB/s", rate / 1e6);
    line += text;
    if (progress.bytesDone > 0 && progress.bytesTotal >= progress.bytesDone) {
      line += ", " + FormatDuration(static_cast<double>(progress.bytesTotal - progress.bytesDone) / rate) + " left";
    }
  }
  return line;
}

CliOption CacheFileOption(DigestCacheUse& cache) {
  return {"--cache", true, [&cache](const std::string& file) {
            // The check comes before the assignment, so a refused file leaves cache.file as it
            // was.
            std::string problem = CacheTargetProblem(InspectCacheFile(file));
            if (!problem.empty()) return "the cache " + file + ' ' + problem;
            cache.file = NativePath(file);
            return std::string();
          }};
}

}  // namespace tarvelo::cli
