/*
 * Compares the new release's rows with the files on disk and lists what to stage and what to
 * remove. SurveyFolder fixes the order of the paths, AllFiles passes it on for digesting, and
 * PlanUpdate finds each digest by that same position. Nothing may be dropped or reordered in
 * between, and PlanUpdate does not check the count.
 */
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

// Lower case, so that a list's "AB12" meets a computed "ab12"; with size 5 both give "ab12/5".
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
  survey.rowFiles.reserve(newRows.size());
  // A path goes in even when no file is there, so that index i stays row i.
  for (const FileEntry& row : newRows) survey.rowFiles.push_back(RowFilePath(root, lookup.FindName(row.FileName)));
  if (appliedRows.empty()) return survey;
  std::unordered_set<std::string> named;
  named.reserve(newRows.size());
  for (const FileEntry& row : newRows) named.insert(WindowsNameKey(row.FileName));
  for (const FileEntry& row : appliedRows) {
    // The set also takes in each applied name, so two applied rows that Windows holds for one name
    // give one removal.
    if (!named.insert(WindowsNameKey(row.FileName)).second) continue;
    std::string path = RowFilePath(root, lookup.FindName(row.FileName));
    if (GetFileKind(path) == FileKind::RegularFile) survey.leftFiles.push_back(std::move(path));
  }
  return survey;
}

UpdatePlan PlanUpdate(const std::vector<FileEntry>& newRows, const FolderSurvey& survey,
                      const std::vector<FileDigest>& digests) {
  UpdatePlan plan;
  for (size_t row = 0; row < newRows.size(); ++row) {
    const FileEntry& entry = newRows[row];
    const FileDigest& present = digests[row];
    if (!present.Is(entry.MD5) || present.size != entry.Size) {
      plan.stage.push_back({row, FileSource::Base, ""});
    }
  }
  plan.remove = survey.leftFiles;
  if (plan.stage.empty()) return plan;
  // The folder's contents by digest only when a row needs a file: an install that is up
  // to date holds no table of a million keys.
  const auto fileAt = [&survey](size_t i) -> const std::string& {
    // With 3 rows and 2 left files, index 4 is leftFiles[1].
    return i < survey.rowFiles.size() ? survey.rowFiles[i] : survey.leftFiles[i - survey.rowFiles.size()];
  };
  std::unordered_map<std::string, size_t> byContent;
  for (size_t i = 0; i < survey.rowFiles.size() + survey.leftFiles.size(); ++i) {
    // emplace keeps the first of equal files, so a row's file is preferred to one about to be
    // removed.
    if (digests[i].read) byContent.emplace(ContentKey(digests[i].Hex(), digests[i].size), i);
  }
  for (FileToStage& item : plan.stage) {
    const FileEntry& entry = newRows[item.row];
    auto copy = byContent.find(ContentKey(entry.MD5, entry.Size));
    // A renamed file is found here under its old path in leftFiles. Copying from a file that this
    // update removes or replaces works only because staging is done before the switch moves
    // anything.
    if (copy != byContent.end()) item = {item.row, FileSource::Folder, fileAt(copy->second)};
  }
  return plan;
}

}  // namespace tarvelo
