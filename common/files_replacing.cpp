/*
 * Replaces files by writing the new content under a temporary name and then moving it over the
 * old. A single file takes those two steps; a group goes through rounds of staging, linking the
 * old files to second names and moving, with a Placement recording how far each file got.
 * PutOldFilesBack reads those records to undo a group that failed.
 */
#include "common/files_replacing.h"

#include <vector>

#include "common/system_error.h"
#include "common/temporary_name.h"

namespace tarvelo {
namespace {

// The entry at index i belongs to the file at index i.
struct Placement {
  std::string staged;  // the new content beside its place, until it is placed
  std::string kept;    // a second name of the old file; empty when there was none
  bool placed = false;
};

// If the second of two moves fails, the first file gets its old content back from kept, and the
// second loses its extra link and its staged copy.
void PutOldFilesBack(std::span<const FileToWrite> files, std::vector<Placement>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    Placement& step = steps[i];
    if (step.placed) {
      if (step.kept.empty()) {
        RemoveFile(files[i].path);
      } else if (MoveFileReplacing(step.kept, files[i].path)) {
        step.kept.clear();
      }
    } else if (!step.kept.empty()) {
      RemoveFile(step.kept);  // the old file never left its place
    }
    if (!step.staged.empty()) RemoveFile(step.staged);
  }
}

}  // namespace

std::optional<FileWriteError> WriteFileReplacingOrWhy(const std::string& path, std::string_view bytes,
                                                      FileReaders readers) {
  const FileBeside written = WriteFileBeside(path, bytes, readers);
  if (written.path.empty()) return FileWriteError{written.systemError};
  if (MoveFileReplacing(written.path, path)) return std::nullopt;
  // Read before RemoveFile, whose own system call could overwrite the error.
  const int error = LastSystemError();
  RemoveFile(written.path);
  return FileWriteError{error};
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes, FileReaders readers) {
  return !WriteFileReplacingOrWhy(path, bytes, readers);
}

// Shows that a new file can be created and flushed there, not that an existing one can be
// replaced.
std::optional<FileWriteError> ProbeWriteBeside(const std::string& path) {
  const FileBeside probe = WriteFileBeside(path, "");
  if (probe.path.empty()) return FileWriteError{probe.systemError};
  RemoveFile(probe.path);
  return std::nullopt;
}

bool WriteFilesReplacing(std::span<const FileToWrite> files) {
  std::vector<Placement> steps(files.size());
  bool ok = true;
  for (size_t i = 0; ok && i < files.size(); ++i) {
    steps[i].staged = WriteFileBeside(files[i].path, files[i].bytes, files[i].readers).path;
    ok = !steps[i].staged.empty();
  }
  for (size_t i = 0; ok && i < files.size(); ++i) {
    std::string kept = TemporaryNameBeside(files[i].path);
    if (LinkFile(files[i].path, kept)) {
      steps[i].kept = std::move(kept);
    } else {
      // A failed link is fine only when there is no old file to keep; otherwise the work stops
      // before any place has changed.
      ok = !PathExists(files[i].path);  // a folder, or a file system without links
    }
  }
  for (size_t i = 0; ok && i < files.size(); ++i) {
    ok = MoveFileReplacing(steps[i].staged, files[i].path);
    if (ok) {
      // The staged name is gone after the move; clearing it keeps the undo from trying to remove
      // it.
      steps[i].staged.clear();
      steps[i].placed = true;
    }
  }
  if (!ok) {
    PutOldFilesBack(files, steps);
    return false;
  }
  for (const Placement& step : steps) {
    if (!step.kept.empty()) RemoveFile(step.kept);
  }
  return true;
}

}  // namespace tarvelo
