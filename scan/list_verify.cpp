/*
 * Checks a folder against an update list in two halves, with the digesting left to the caller in
 * between. PlanVerify separates the rows to digest from those settled by name alone, finds their
 * files and, if asked, walks the root for files no row names. CompareVerify then pairs digests
 * with rows purely by position, so the list, the plan and the digests must keep their order from
 * one call to the other.
 */
#include "scan/list_verify.h"

#include <algorithm>
#include <unordered_set>

#include "common/file_system.h"
#include "common/row_file_path.h"
#include "common/safe_list_name.h"
#include "common/text.h"
#include "common/windows_name.h"
#include "scan/row_file_lookup.h"
#include "scan/source_walk.h"

namespace tarvelo {
namespace {

// Whether path lies inside one of folders, as a row's file under a folder that could
// not be listed does.
bool LiesInAnyFolder(const std::string& path, const std::vector<SourceFile>& folders) {
  return std::any_of(folders.begin(), folders.end(),
                     [&path](const SourceFile& folder) { return IsInsideRoot(path, folder.fullPath); });
}

// A row may be written with '/', while the lookup answers with '\'; without this, "data/a.txt"
// would pass for a name found only by folding case.
std::string WithBackslashes(std::string name) {
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

}  // namespace

VerifyPlan PlanVerify(const std::vector<FileEntry>& rows, const std::string& root, bool findExtra,
                      ExcludeRules& excludes, const SourcePathFilter& leaveOut) {
  VerifyPlan plan;
  plan.checks.reserve(rows.size());
  std::unordered_set<std::string> named;
  RowFileLookup lookup(root);
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string& name = rows[i].FileName;
    RowCheck check = RowCheck::Digest;
    // Tested before the excludes, so an unsafe name is reported even where a pattern would leave
    // it out, and it never reaches the lookup or a path.
    if (!IsSafeListName(name)) {
      check = RowCheck::Unsafe;
    } else if (excludes.LeavesOutRow(name)) {
      check = RowCheck::Excluded;
      // Recorded although it is not checked: a later row with the same key that is not itself
      // excluded becomes a Duplicate, and the walk does not call the file extra.
      named.insert(WindowsNameKey(name));
    } else if (!named.insert(WindowsNameKey(name)).second) {
      check = RowCheck::Duplicate;
    }
    plan.checks.push_back(check);
    if (check != RowCheck::Digest) continue;
    plan.rows.push_back(i);
    std::string fileName = lookup.FindName(name);
    if (fileName != WithBackslashes(name)) plan.caseMatches.push_back({name, fileName});
    plan.paths.push_back(RowFilePath(root, fileName));
  }
  if (findExtra) {
    auto excluded = [&](const std::string& fullPath) {
      return excludes.LeavesOutOfWalk(fullPath, root) != WalkExclusion::Kept || (leaveOut && leaveOut(fullPath));
    };
    auto unreadableFolder = [&plan](const SourceFile& folder) { plan.unreadableFolders.push_back(folder); };
    for (SourceFile& file : CollectSourceFiles({root}, root, excluded, nullptr, 1, unreadableFolder)) {
      if (named.count(WindowsNameKey(file.relativeName)) == 0) plan.extras.push_back(std::move(file.relativeName));
    }
  }
  return plan;
}

VerifyReport CompareVerify(const std::vector<FileEntry>& rows, const VerifyPlan& plan,
                           const std::vector<FileDigest>& digests) {
  VerifyReport report;
  report.caseMatches = plan.caseMatches;
  size_t digested = 0;
  for (size_t row = 0; row < rows.size() && row < plan.checks.size(); ++row) {
    const std::string& name = rows[row].FileName;
    RowCheck check = plan.checks[row];
    if (check == RowCheck::Excluded) {
      ++report.excluded;
      continue;
    }
    if (check == RowCheck::Unsafe) {
      ++report.unsafe;
      report.differences.push_back({VerifyFinding::Unsafe, name});
      continue;
    }
    if (check == RowCheck::Duplicate) {
      ++report.duplicate;
      report.differences.push_back({VerifyFinding::Duplicate, name});
      continue;
    }
    // Digests exist only for Digest rows, so they need a counter of their own: with checks Digest,
    // Excluded, Digest, rows 0 and 2 take digests 0 and 1.
    size_t i = digested++;
    if (i >= digests.size()) break;
    const FileDigest& found = digests[i];
    VerifyFinding finding;
    if (found.Is(rows[row].MD5) && found.size == rows[row].Size) {
      ++report.matched;
      continue;
    }
    if (found.read) {
      finding = VerifyFinding::Changed;
      ++report.changed;
    } else if (FileKind kind = GetFileKind(plan.paths[i]);
               (kind == FileKind::None || kind == FileKind::Directory) &&
               !LiesInAnyFolder(plan.paths[i], plan.unreadableFolders)) {
      // Nothing is there, or a folder stands in the file's place. The unreadable folders come only
      // from the walk for extras, so without that walk such a row is always Missing.
      finding = VerifyFinding::Missing;
      ++report.missing;
    } else {
      finding = VerifyFinding::Unreadable;
      ++report.unreadable;
    }
    report.differences.push_back({finding, name});
  }
  for (const SourceFile& folder : plan.unreadableFolders) {
    ++report.unreadableFolders;
    report.differences.push_back({VerifyFinding::Unreadable, folder.relativeName});
  }
  for (const std::string& name : plan.extras) {
    ++report.extra;
    report.differences.push_back({VerifyFinding::Extra, name});
  }
  return report;
}

}  // namespace tarvelo
