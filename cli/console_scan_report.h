// The console's side of a scan or of a verify's digests: the progress line redrawn in
// place on a terminal, and the cache's and the excludes' warnings on stderr, each named
// after its command ("tarvelo-cli scan: the cache FILE ...").
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli.h"
#include "scan/scan_report.h"

namespace tarvelo::cli {

class ConsoleScanReport : public ScanReport {
 public:
  // The progress is drawn only when err is a terminal and quiet is not set.
  ConsoleScanReport(std::string_view command, const std::optional<std::string>& cacheFile, bool quiet,
                    CliContext& context);

  void SetProgress(const WorkProgress& progress) override;
  void UnusedExclude(ExcludeKind kind, const std::string& text) override;
  void CacheNotRead(CacheState state) override;
  void CacheNotWritten(CacheWriteProblem problem, CacheFileKind found) override;

  // Whether the progress line is drawn: a caller asks for the byte total only then.
  bool DrawsProgress() const { return drawsProgress_; }
  // Clears the progress line, before anything else goes to err.
  void EraseProgress();

 private:
  void Warn(const std::string& text);

  std::string command_;
  const std::optional<std::string>& cacheFile_;
  CliContext& context_;
  bool drawsProgress_;
  std::optional<std::chrono::steady_clock::time_point> start_;
  size_t drawnWidth_ = 0;
  bool drawn_ = false;
};

}  // namespace tarvelo::cli
