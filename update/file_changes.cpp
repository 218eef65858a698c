#include "update/file_changes.h"

#include <atomic>
#include <cstdlib>

#include "common/file_system.h"
#include "common/text.h"
#include "update/durable_files.h"

namespace tarvelo {
namespace {

// Downloads stage files on several threads.
std::atomic<long> changesMade{0};
#ifdef TARVELO_FAULT_SEAM
long faultAfter = 0;
#endif

// The folder whose entries a change alters, as FlushFolder opens it.
std::string FolderOf(const std::string& path) { return ParentFolder(path, kPathSeparators, FolderEnd::Name); }

bool Counted(bool done) {
  if (done) CountFileChange();
  return done;
}

}  // namespace

void StartCountingFileChanges() {
  changesMade = 0;
#ifdef TARVELO_FAULT_SEAM
  const char* text = std::getenv("TARVELO_FAULT_AFTER");
  faultAfter = text ? std::strtol(text, nullptr, 10) : 0;
#endif
}

void CountFileChange() {
  [[maybe_unused]] const long made = ++changesMade;
#ifdef TARVELO_FAULT_SEAM
  if (faultAfter > 0 && made == faultAfter) std::_Exit(kFaultExitStatus);
#endif
}

bool ChangeMakeFolder(const std::string& path) {
  return Counted(MakeFolder(path) && FlushFolder(FolderOf(path)));
}

bool ChangeRename(const std::string& from, const std::string& to, std::set<std::string>* flushLater) {
  if (!MoveFileReplacing(from, to)) return false;
  const std::string fromFolder = FolderOf(from), toFolder = FolderOf(to);
  if (flushLater) {
    flushLater->insert(fromFolder);
    flushLater->insert(toFolder);
    return Counted(true);
  }
  bool flushed = FlushFolder(toFolder) && (fromFolder == toFolder || FlushFolder(fromFolder));
  return Counted(flushed);
}

std::optional<std::string> FlushFolders(const std::set<std::string>& folders) {
  for (const std::string& folder : folders) {
    if (!FlushFolder(folder)) return folder;
  }
  return std::nullopt;
}

bool ChangeRemoveFile(const std::string& path, Durability durability) {
  return Counted(RemoveFile(path) && (durability == Durability::NotNeeded || FlushFolder(FolderOf(path))));
}

bool ChangeRemoveFolder(const std::string& path, Durability durability) {
  return Counted(RemoveEmptyFolder(path) &&
                 (durability == Durability::NotNeeded || FlushFolder(FolderOf(path))));
}

bool ChangeWriteFile(const std::string& path, std::string_view bytes) {
  const FileBeside beside = WriteFileBeside(path, bytes);
  if (beside.path.empty()) return false;
  if (ChangeRename(beside.path, path)) return true;
  RemoveFile(beside.path);
  return false;
}

}  // namespace tarvelo
