/*
 * Renders a finished scan's summary either as one line of text or as a JSON document. Both take
 * their counts per kind from the findings list, so the numbers agree with the findings the
 * document names. Rows, bytes, exclusions and seconds are printed as the caller filled them in, so
 * those must be set first.
 */
#include "cli/scan_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli/json_output.h"
#include "cli/pipeline_options.h"

namespace tarvelo::cli {
namespace {

// The word a finding has on stderr and in JSON; a folder that cannot be listed is
// unreadable as a file is, told apart by the '\' that ends its name.
const char* FindingWord(ScanFindingKind kind) {
  switch (kind) {
    case ScanFindingKind::Skipped: return "skipped";
    case ScanFindingKind::Unreadable:
    case ScanFindingKind::UnreadableFolder: return "unreadable";
    case ScanFindingKind::Unsafe: return "unsafe";
    case ScanFindingKind::Duplicate: return "duplicate";
  }
  // Reached by a kind that has no case above.
  return "";
}

}  // namespace

// Walks the whole list on each call; a kind with no findings gives 0.
size_t CountFindings(const ScanSummary& summary, ScanFindingKind kind) {
  return static_cast<size_t>(std::count_if(summary.findings.begin(), summary.findings.end(),
                                           [kind](const ScanFinding& finding) { return finding.kind == kind; }));
}

// Files and folders that could not be read are counted apart: two Unreadable findings and one
// UnreadableFolder give "2 unreadable, 1 unreadable folders". The line ends with its own line
// break.
std::string ScanSummaryLine(const ScanSummary& summary) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", summary.seconds);
  auto count = [&summary](ScanFindingKind kind) { return std::to_string(CountFindings(summary, kind)); };
  return "tarvelo-cli scan: " + std::to_string(summary.rows) + " files, " + FormatBytes(summary.bytes) +
         " listed in " + seconds + " s; " + std::to_string(summary.excluded) + " excluded, " +
         std::to_string(summary.excludedFolders) + " excluded folders, " + count(ScanFindingKind::Skipped) +
         " skipped, " + count(ScanFindingKind::Unreadable) + " unreadable, " +
         count(ScanFindingKind::UnreadableFolder) + " unreadable folders, " + count(ScanFindingKind::Unsafe) +
         " unsafe, " + count(ScanFindingKind::Duplicate) + " duplicate\n";
}

// Findings keep the order in which they were recorded. Two unreadable files and one unreadable
// folder appear as three findings with the word "unreadable", but the summary counts them as 2 and
// 1. Seconds are rounded by scaling: 1.23456 becomes 1235 / 1000, so 1.235, where the text line
// shows 1.23.
std::string ScanSummaryJson(const ScanSummary& summary) {
  // Created as an array, so a scan without findings still gives a list, an empty one.
  JsonValue findings = JsonValue::array();
  for (const ScanFinding& finding : summary.findings) {
    findings.push_back(FindingJson(FindingWord(finding.kind), finding.name));
  }
  JsonValue document;
  document["findings"] = std::move(findings);
  // Milliseconds are all a pipeline's log needs, and fewer digits read better.
  document["summary"] = {{"rows", summary.rows},
                         {"bytes", summary.bytes},
                         {"excluded", summary.excluded},
                         {"excluded_folders", summary.excludedFolders},
                         {"skipped", CountFindings(summary, ScanFindingKind::Skipped)},
                         {"unreadable", CountFindings(summary, ScanFindingKind::Unreadable)},
                         {"unreadable_folders", CountFindings(summary, ScanFindingKind::UnreadableFolder)},
                         {"unsafe", CountFindings(summary, ScanFindingKind::Unsafe)},
                         {"duplicate", CountFindings(summary, ScanFindingKind::Duplicate)},
                         {"seconds", std::round(summary.seconds * 1000) / 1000}};
  return JsonText(document);
}

}  // namespace tarvelo::cli
