#include "cli/pipeline_options.h"

#include <chrono>
#include <cstdio>
#include <ostream>

#include "common/file_system.h"
#include "scan/digest_cache.h"

namespace tarvelo::cli {
namespace {

// The lists use one-MiB blocks, whichever command writes or checks them.
constexpr int kListBlockSizeMiB = 1;
// A file written this recently may change again within the same tick of a coarse clock
// (FAT keeps two seconds) without a new time, so its digest is not kept yet.
constexpr int64_t kSettleSeconds = 3;

std::string BeyondTheBound() {
  return "larger than the " + std::to_string(kMaxDigestCacheBytes >> 20) + " MiB a cache may hold";
}

std::string CacheProblem(CacheState state) {
  switch (state) {
    case CacheState::Read: break;
    case CacheState::Missing: return "does not exist yet; every file is digested and the cache written";
    case CacheState::Unreadable: return "cannot be read; every file is digested and the cache written again";
    case CacheState::Damaged: return "is truncated or damaged; it is ignored and written again";
    case CacheState::OtherVersion: return "is of another version; it is ignored and written again";
    case CacheState::OtherBlockSize: return "holds digests of another block size; it is ignored and written again";
    case CacheState::TooLarge: return "is " + BeyondTheBound() + "; it is ignored and written again";
  }
  return "";
}

// Why a file may not be replaced by a cache; empty when it may.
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

std::string FormatDuration(double seconds) {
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

std::string FormatBytes(int64_t bytes) {
  char text[32];
  double value = static_cast<double>(bytes);
  if (value >= 1e9) {
    std::snprintf(text, sizeof text, "%.2f GB", value / 1e9);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", value / 1e6);
  }
  return text;
}

std::optional<int> ParseJobs(std::string_view text) {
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
            if (!parsed) return "--jobs must be a whole number from 1 to " + std::to_string(kMaxJobs);
            jobs = *parsed;
            return std::string();
          }};
}

std::string FormatProgressLine(const DigestProgress& done, size_t totalFiles, int64_t totalBytes,
                               double elapsedSeconds) {
  std::string line = std::to_string(done.filesDone) + "/" + std::to_string(totalFiles) + " files, " +
                     FormatBytes(done.bytesDone) + " of " + FormatBytes(totalBytes);
  if (elapsedSeconds > 0) {
    double rate = static_cast<double>(done.bytesDone) / elapsedSeconds;
    char text[32];
    std::snprintf(text, sizeof text, ", %.1f MB/s", rate / 1e6);
    line += text;
    if (done.bytesDone > 0 && totalBytes >= done.bytesDone) {
      line += ", " + FormatDuration(static_cast<double>(totalBytes - done.bytesDone) / rate) + " left";
    }
  }
  return line;
}

std::vector<FileDigest> DigestWithProgress(const std::vector<std::string>& paths, int jobs, bool quiet,
                                           CliContext& context) {
  if (quiet || !context.errIsTerminal) return DigestFiles(paths, jobs);

  int64_t totalBytes = 0;
  for (const std::string& path : paths) {
    int64_t length = 0;
    if (GetFileLength(path, length)) totalBytes += length;
  }
  const auto start = std::chrono::steady_clock::now();
  size_t drawnWidth = 0;
  auto draw = [&](const DigestProgress& done) {
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::string line = FormatProgressLine(done, paths.size(), totalBytes, elapsed.count());
    // Pad over the tail of a longer line drawn before.
    size_t width = line.size();
    if (line.size() < drawnWidth) line.append(drawnWidth - line.size(), ' ');
    drawnWidth = width;
    context.err << '\r' << line << std::flush;
  };
  draw(DigestProgress{});
  std::vector<FileDigest> digests = DigestFiles(paths, jobs, draw);
  DigestProgress finished{paths.size(), 0};
  for (const FileDigest& digest : digests) finished.bytesDone += digest.size;
  draw(finished);
  context.err << '\r' << std::string(drawnWidth, ' ') << '\r' << std::flush;
  return digests;
}

CliOption CacheFileOption(CacheOptions& cache) {
  return {"--cache", true, [&cache](const std::string& file) {
            std::string problem = CacheTargetProblem(InspectCacheFile(file));
            if (!problem.empty()) return "the cache " + file + ' ' + problem;
            cache.file = NativePath(file);
            return std::string();
          }};
}

std::vector<FileDigest> DigestThroughCache(const std::vector<std::string>& paths, const CacheOptions& cache,
                                           int jobs, bool quiet, std::string_view command, CliContext& context) {
  if (!cache.file) return DigestWithProgress(paths, jobs, quiet, context);
  const int64_t settledBefore = CurrentFileTime() - kSettleSeconds * kFileTimeUnitsPerSecond;
  DigestCache known;
  CacheState state = CacheState::Missing;
  if (!cache.ignoreContents) {
    state = ReadDigestCache(*cache.file, kListBlockSizeMiB, known);
    if (state != CacheState::Read) {
      context.err << "tarvelo-cli " << command << ": the cache " << *cache.file << ' ' << CacheProblem(state) << '\n';
    }
  }
  CachedDigestRun run = LookUpDigests(paths, known, jobs);
  PlaceDigests(run, DigestWithProgress(PathsToDigest(paths, run), jobs, quiet, context));
  if (state == CacheState::Read && !RunChangesCache(run, known, settledBefore)) return std::move(run.digests);

  const std::string warning = "tarvelo-cli " + std::string(command) + ": the cache " + *cache.file + ' ';
  const std::string bytes = EncodeRunCache(paths, run, settledBefore, kListBlockSizeMiB);
  // Asked again: the file may have become something else while the run read.
  if (std::string problem = CacheTargetProblem(InspectCacheFile(*cache.file)); !problem.empty()) {
    context.err << warning << problem << '\n';
  } else if (static_cast<int64_t>(bytes.size()) > kMaxDigestCacheBytes) {
    context.err << warning << "would be " << BeyondTheBound() << "; it is not written\n";
  } else if (!WriteFileReplacing(*cache.file, bytes)) {
    context.err << warning << "cannot be written; the next run digests every file again\n";
  }
  return std::move(run.digests);
}

}  // namespace tarvelo::cli
