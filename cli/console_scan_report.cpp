#include "cli/console_scan_report.h"

#include <ostream>

#include "cli/exclude_options.h"
#include "cli/pipeline_options.h"

namespace tarvelo::cli {
namespace {

std::string BeyondTheBound() {
  // The shift turns bytes into whole MiB, rounding down: 67108864 >> 20 is 64.
  return "larger than the " + std::to_string(kMaxDigestCacheBytes >> 20) + " MiB a cache may hold";
}

// Each text completes a sentence that Warn begins with "the cache FILE", so it starts with a verb.
// Read is no problem and gives an empty text.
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

std::string CacheWriteText(CacheWriteProblem problem, CacheFileKind found) {
  switch (problem) {
    case CacheWriteProblem::NoLongerReplaceable: return CacheTargetProblem(found);
    case CacheWriteProblem::TooLarge: return "would be " + BeyondTheBound() + "; it is not written";
    case CacheWriteProblem::WriteFailed: return "cannot be written; the next run digests every file again";
  }
  return "";
}

}  // namespace

// cacheFile_ keeps a reference, not a copy, so the caller's optional must outlive the report.
ConsoleScanReport::ConsoleScanReport(std::string_view command, const std::optional<std::string>& cacheFile,
                                     bool quiet, CliContext& context)
    : command_(command), cacheFile_(cacheFile), context_(context), drawsProgress_(!quiet && context.errIsTerminal) {}

void ConsoleScanReport::SetProgress(const WorkProgress& progress) {
  if (!drawsProgress_) return;
  const auto now = std::chrono::steady_clock::now();
  // The rate counts from the first figure after the walk.
  if (!start_ && !progress.walking) start_ = now;
  std::string line = FormatProgressLine(progress, start_ ? std::chrono::duration<double>(now - *start_).count() : 0);
  // Pad over the tail of a longer line drawn before.
  const size_t width = line.size();
  if (line.size() < drawnWidth_) line.append(drawnWidth_ - line.size(), ' ');
  drawnWidth_ = width;
  drawn_ = true;
  context_.err << '\r' << line << std::flush;
}

void ConsoleScanReport::EraseProgress() {
  if (!drawn_) return;
  context_.err << '\r' << std::string(drawnWidth_, ' ') << '\r' << std::flush;
  drawn_ = false;
  drawnWidth_ = 0;
  // Progress drawn after an erase counts its elapsed time from zero again.
  start_.reset();
}

void ConsoleScanReport::UnusedExclude(ExcludeKind kind, const std::string& text) {
  EraseProgress();
  context_.err << UnusedExcludeLine(kind, text, command_);
}

void ConsoleScanReport::CacheNotRead(CacheState state) { Warn(CacheProblem(state)); }

void ConsoleScanReport::CacheNotWritten(CacheWriteProblem problem, CacheFileKind found) {
  Warn(CacheWriteText(problem, found));
}

void ConsoleScanReport::Warn(const std::string& text) {
  EraseProgress();
  context_.err << "tarvelo-cli " << command_ << ": the cache " << cacheFile_.value_or("") << ' ' << text << '\n';
}

}  // namespace tarvelo::cli
