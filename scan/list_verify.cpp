#include "scan/list_verify.h"

#include <unordered_set>

#include "common/file_system.h"
#include "common/text.h"
#include "common/wildcard.h"
#include "scan/source_walk.h"

namespace tarvelo {

std::string RowFilePath(const std::string& root, const std::string& fileName) {
  std::string path = root;
  if (path.empty() || (path.back() != kPathSeparator && path.back() != '/')) path += kPathSeparator;
  for (char c : fileName) path += c == '\\' ? kPathSeparator : c;
  return path;
}

VerifyPlan PlanVerify(const std::vector<FileEntry>& rows, const std::string& root, bool findExtra,
                      const std::vector<std::string>& excludes) {
  VerifyPlan plan;
  std::unordered_set<std::string> named;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string& name = rows[i].FileName;
    if (!named.insert(ToAsciiLower(name)).second) continue;
    if (MatchesAnyWildcard(excludes, name)) continue;
    plan.rows.push_back(i);
    plan.paths.push_back(RowFilePath(root, name));
  }
  if (findExtra) {
    auto excluded = [&](const std::string& fullPath) {
      return MatchesAnyWildcard(excludes, RelativeName(fullPath, root));
    };
    for (SourceFile& file : CollectSourceFiles({root}, root, excluded)) {
      if (named.count(ToAsciiLower(file.relativeName)) == 0) plan.extras.push_back(std::move(file.relativeName));
    }
  }
  return plan;
}

VerifyReport CompareVerify(const std::vector<FileEntry>& rows, const VerifyPlan& plan,
                           const std::vector<FileDigest>& digests) {
  VerifyReport report;
  for (size_t i = 0; i < plan.rows.size() && i < digests.size(); ++i) {
    const FileEntry& row = rows[plan.rows[i]];
    const FileDigest& found = digests[i];
    if (EqualsIgnoringAsciiCase(found.digest, row.MD5) && found.size == row.Size) {
      ++report.matched;
    } else if (found.digest.empty() && (!PathExists(plan.paths[i]) || IsDirectory(plan.paths[i]))) {
      ++report.missing;
      report.differences.push_back({VerifyFinding::Missing, row.FileName});
    } else {
      ++report.changed;
      report.differences.push_back({VerifyFinding::Changed, row.FileName});
    }
  }
  for (const std::string& name : plan.extras) {
    ++report.extra;
    report.differences.push_back({VerifyFinding::Extra, name});
  }
  return report;
}

}  // namespace tarvelo
