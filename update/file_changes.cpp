#include "update/file_changes.h"

#include <atomic>
#include <cstdlib>

#include "common/file_system.h"
#include "common/temporary_name.h"
#include "update/durable_files.h"

namespace tarvelo {
namespace {

// Downloads stage files on several threads.
std::atomic<long> changesMade{0};
#ifdef TARVELO_FAULT_SEAM
long faultAfter = 0;
#endif

std::string ParentFolder(const std::string& path) {
  size_t cut = path.size() - LastPathComponent(path).size();
  return cut == 0 ? std::string(".") : path.substr(0, cut - 1);
}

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
  return Counted(MakeFolder(path) && FlushFolder(ParentFolder(path)));
}

bool ChangeRename(const std::string& from, const std::string& to, std::set<std::string>* flushLater) {
  if (!MoveFileReplacing(from, to)) return false;
  const std::string fromFolder = ParentFolder(from), toFolder = ParentFolder(to);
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
  return Counted(RemoveFile(path) && (durability == Durability::NotNeeded || FlushFolder(ParentFolder(path))));
}

bool ChangeRemoveFolder(const std::string& path, Durability durability) {
  return Counted(RemoveEmptyFolder(path) &&
                 (durability == Durability::NotNeeded || FlushFolder(ParentFolder(path))));
}

bool ChangeWriteFile(const std::string& path, std::string_view bytes) {
  const std::string beside = TemporaryNameBeside(path);
  bool written = false;
  {
    NewFile file;
    written = file.Create(beside) == 0 && file.Write(bytes.data(), bytes.size()) == 0 && file.Finish() == 0;
  }
  if (written && ChangeRename(beside, path)) return true;
  RemoveFile(beside);
  return false;
}

}  // namespace tarvelo
