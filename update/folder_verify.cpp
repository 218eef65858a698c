/*
 * Turns a finished verify report into its JSON text and builds the filter that keeps the updater's
 * own files out of the walk. The comparison itself happens elsewhere; here its results are put
 * into words and copied.
 */
#include "update/folder_verify.h"

#include "listfile/json_text.h"
#include "scan/own_files.h"
#include "update/state_folder.h"

namespace tarvelo {

SourcePathFilter VerifyLeaveOut(const std::string& root, const std::vector<std::optional<std::string>>& ownFiles) {
  // The filter keeps its own copy of root and builds the matcher once, not for each path.
  return [root, own = MatchesOwnFiles(ownFiles)](const std::string& fullPath) {
    return IsStateFolder(root, fullPath) || own(fullPath);
  };
}

const char* VerifyFindingWord(VerifyFinding finding) {
  switch (finding) {
    case VerifyFinding::Changed: return "changed";
    case VerifyFinding::Missing: return "missing";
    case VerifyFinding::Unreadable: return "unreadable";
    case VerifyFinding::Duplicate: return "duplicate";
    case VerifyFinding::Unsafe: return "unsafe";
    case VerifyFinding::Extra: return "extra";
  }
  // Reached only by a value outside the enumeration. With no default above, compilers can warn
  // when a new finding lacks a word.
  return "";
}

std::string VerifyJson(const VerifyReport& report, size_t rows) {
  // Made an array from the start, so a report without differences still gives an empty list.
  JsonValue findings = JsonValue::array();
  for (const VerifyDifference& difference : report.differences) {
    findings.push_back({{"kind", VerifyFindingWord(difference.finding)}, {"name", difference.name}});
  }
  // Rows found only with their letter case folded are ok, so they are notes, not findings.
  JsonValue caseMatches = JsonValue::array();
  for (const CaseMatch& match : report.caseMatches) {
    caseMatches.push_back({{"row", match.rowName}, {"file", match.fileName}});
  }
  JsonValue document;
  document["findings"] = std::move(findings);
  document["case"] = std::move(caseMatches);
  // The counts are taken from the report, not recounted from the findings; "excluded" and
  // "unreadable_folders" have no finding word of their own.
  document["summary"] = {{"rows", rows},
                         {"ok", report.matched},
                         {"changed", report.changed},
                         {"missing", report.missing},
                         {"unreadable", report.unreadable},
                         {"duplicate", report.duplicate},
                         {"unsafe", report.unsafe},
                         {"excluded", report.excluded},
                         {"extra", report.extra},
                         {"unreadable_folders", report.unreadableFolders}};
  return JsonText(document);
}

}  // namespace tarvelo
