#include "update/update_plan.h"

#include <unordered_map>
#include <unordered_set>

#include "common/file_system.h"
#include "common/text.h"
#include "common/windows_name.h"
#include "common/row_file_path.h"
#include "scan/row_file_lookup.h"

namespace tarvelo {
namespace {

std::string ContentKey(const std::string& digest, int64_t size) {
  return ToAsciiLower(digest) + '/' + std::to_string(size);
}

}  // namespace

std::vector<std::string> FolderSurvey::AllFiles() const {
  std::vector<std::string> all = rowFiles;
  all.insert(all.end(), leftFiles.begin(), leftFiles.end());
  return all;
}

FolderSurvey SurveyFolder(const std::string& root, const std::vector<FileEntry>& newRows,
                          const std::vector<FileEntry>& appliedRows) {
  FolderSurvey survey;
  RowFileLookup lookup(root);
  std::unordered_set<std::string> named;
  for (const FileEntry& row : newRows) {
    named.insert(WindowsNameKey(row.FileName));
    survey.rowFiles.push_back(RowFilePath(root, lookup.FindName(row.FileName)));
  }
  for (const FileEntry& row : appliedRows) {
    if (!named.insert(WindowsNameKey(row.FileName)).second) continue;
    std::string path = RowFilePath(root, lookup.FindName(row.FileName));
    if (GetFileKind(path) == FileKind::RegularFile) survey.leftFiles.push_back(std::move(path));
  }
  return survey;
}

UpdatePlan PlanUpdate(const std::vector<FileEntry>& newRows, const FolderSurvey& survey,
                      const std::vector<FileDigest>& digests) {
  const std::vector<std::string> files = survey.AllFiles();
  std::unordered_map<std::string, size_t> byContent;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!digests[i].digest.empty()) byContent.emplace(ContentKey(digests[i].digest, digests[i].size), i);
  }
  UpdatePlan plan;
  for (size_t row = 0; row < newRows.size(); ++row) {
    const FileEntry& entry = newRows[row];
    const FileDigest& present = digests[row];
    if (!present.digest.empty() && EqualsIgnoringAsciiCase(present.digest, entry.MD5) &&
        present.size == entry.Size) {
      continue;
    }
    auto copy = byContent.find(ContentKey(entry.MD5, entry.Size));
    if (copy != byContent.end()) {
      plan.stage.push_back({row, FileSource::Folder, files[copy->second]});
    } else {
      plan.stage.push_back({row, FileSource::Base, ""});
    }
  }
  plan.remove = survey.leftFiles;
  return plan;
}

}  // namespace tarvelo
