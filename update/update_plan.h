// What an update has to do, decided from the digests of the files already there: which
// rows' files are right as they are, which can be copied from another file of the folder
// (a move), which must be fetched, and which files of the release applied before go.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/file_entry.h"
#include "digest/file_digest.h"

namespace tarvelo {

// The files to digest before planning: each new row's file, found as a Windows client
// finds it, then the files of the applied list's rows that the new list no longer names.
struct FolderSurvey {
  std::vector<std::string> rowFiles;   // full paths, one per new row
  std::vector<std::string> leftFiles;  // full paths, those that exist
  // All of them, rowFiles first: what to digest.
  std::vector<std::string> AllFiles() const;
};

// The rows have passed RefuseList.
FolderSurvey SurveyFolder(const std::string& root, const std::vector<FileEntry>& newRows,
                          const std::vector<FileEntry>& appliedRows);

enum class FileSource { Folder, Base };

struct FileToStage {
  size_t row = 0;
  FileSource source = FileSource::Base;
  std::string from;  // the full path of the folder's copy, for FileSource::Folder
};

struct UpdatePlan {
  std::vector<FileToStage> stage;   // in list order
  std::vector<std::string> remove;  // full paths, of the survey's leftFiles
  bool FilesChange() const { return !stage.empty() || !remove.empty(); }
};

// digests holds one result per path of survey.AllFiles(), in order. Digests compare as
// hex in either case.
UpdatePlan PlanUpdate(const std::vector<FileEntry>& newRows, const FolderSurvey& survey,
                      const std::vector<FileDigest>& digests);

}  // namespace tarvelo
