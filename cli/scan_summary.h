// What a scan did, for a person (one line on stderr) and for a script (--json).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvelo::cli {

enum class ScanFindingKind { Skipped, Unreadable, UnreadableFolder, Unsafe, Duplicate };

struct ScanFinding {
  ScanFindingKind kind;
  std::string name;  // relative; a folder's ends in '\'
};

struct ScanSummary {
  size_t rows = 0;
  int64_t bytes = 0;
  size_t excluded = 0;         // files the patterns left out
  size_t excludedFolders = 0;  // folders the patterns or folder names left out, not entered
  double seconds = 0;
  std::vector<ScanFinding> findings;  // in the order they were met
};

size_t CountFindings(const ScanSummary& summary, ScanFindingKind kind);

// "tarvelo-cli scan: 3 files, 0.1 MB listed in 0.01 s; 1 excluded, ..." with every
// count, also when zero, and a line break.
std::string ScanSummaryLine(const ScanSummary& summary);

// {"findings": [{"kind", "name"}...], "summary": {"rows", "bytes", ...}} as JsonText.
std::string ScanSummaryJson(const ScanSummary& summary);

}  // namespace tarvelo::cli
