/*
 * Wraps the calls of durable_files.h into counted changes. A change first asks Injected whether it
 * must fail, then makes the system call, flushes the folders concerned and is counted once all of
 * that succeeded. Done keeps a failing code per thread for LastChangeError, while the count is
 * shared by all threads.
 */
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
// Plain variables, unlike the counter: StartCountingFileChanges has to set them before other
// threads make changes.
long faultAfter = 0;
long failAt = 0;
int failWith = 0;
#endif
thread_local int lastError = 0;

// The folder whose entries a change alters, as FlushFolder opens it.
std::string FolderOf(const std::string& path) { return ParentFolder(path, kPathSeparators, FolderEnd::Name); }

// Records a call's code; true when it is 0.
bool Done(int error) {
  // Success leaves the older code in place, so LastChangeError means something only after a change
  // returned false.
  if (error != 0) lastError = error;
  return error == 0;
}

bool Counted(bool done) {
  if (done) CountFileChange();
  return done;
}

// A change the fault seam fails in place of making it.
bool Injected() { return !Done(InjectedChangeFault()); }

}  // namespace

void StartCountingFileChanges() {
  changesMade = 0;
#ifdef TARVELO_FAULT_SEAM
  const char* after = std::getenv("TARVELO_FAULT_AFTER");
  faultAfter = after ? std::strtol(after, nullptr, 10) : 0;
  const char* fail = std::getenv("TARVELO_FAULT_FAIL");
  char* rest = nullptr;
  failAt = fail ? std::strtol(fail, &rest, 10) : 0;
  // "5:112" makes the fifth change fail with code 112. Without a colon and a nonzero code, as in
  // "5", the fault is switched off.
  failWith = rest && *rest == ':' ? static_cast<int>(std::strtol(rest + 1, nullptr, 10)) : 0;
  if (failWith == 0) failAt = 0;
#endif
}

int LastChangeError() { return lastError; }

int InjectedChangeFault() {
#ifdef TARVELO_FAULT_SEAM
  if (failAt > 0) {
    long expected = failAt - 1;
    // With failAt 3 this succeeds when exactly two changes are counted, and moves the count to 3.
    // The exchange is atomic, so of several threads arriving together one gets the fault.
    if (changesMade.compare_exchange_strong(expected, failAt)) return failWith;
  }
#endif
  return 0;
}

void CountFileChange() {
  [[maybe_unused]] const long made = ++changesMade;
#ifdef TARVELO_FAULT_SEAM
  if (faultAfter > 0 && made == faultAfter) std::_Exit(kFaultExitStatus);
#endif
}

bool ChangeMakeFolder(const std::string& path) {
  if (Injected()) return false;
  return Counted(Done(MakeFolder(path)) && Done(FlushFolder(FolderOf(path))));
}

bool ChangeRename(const std::string& from, const std::string& to, std::set<std::string>* flushLater) {
  if (Injected() || !Done(RenameReplacing(from, to))) return false;
  const std::string fromFolder = FolderOf(from), toFolder = FolderOf(to);
  if (flushLater) {
    flushLater->insert(fromFolder);
    flushLater->insert(toFolder);
    // Counted before its folders are flushed: the rename is sure to last only once FlushFolders
    // has succeeded on the set.
    return Counted(true);
  }
  // The new name's folder goes first, so that a power cut between the two flushes does not find
  // the old name's removal flushed and the new name not.
  bool flushed = Done(FlushFolder(toFolder)) && (fromFolder == toFolder || Done(FlushFolder(fromFolder)));
  return Counted(flushed);
}

std::optional<std::string> FlushFolders(const std::set<std::string>& folders) {
  for (const std::string& folder : folders) {
    if (!Done(FlushFolder(folder))) return folder;
  }
  return std::nullopt;
}

bool ChangeRemoveFile(const std::string& path, Durability durability) {
  if (Injected()) return false;
  return Counted(Done(UnlinkFile(path)) && (durability == Durability::NotNeeded || Done(FlushFolder(FolderOf(path)))));
}

bool ChangeRemoveFolder(const std::string& path, Durability durability) {
  if (Injected()) return false;
  return Counted(Done(RemoveEmptyFolder(path)) &&
                 (durability == Durability::NotNeeded || Done(FlushFolder(FolderOf(path)))));
}

bool ChangeWriteFile(const std::string& path, std::string_view bytes) {
  if (Injected()) return false;
  // Beside its place, under a name no other run uses at the same time: the folder lock is held.
  const std::string beside = path + ".new";
  NewFile file;
  if (!Done(file.Create(beside)) || !Done(file.Write(bytes.data(), bytes.size())) || !Done(file.Finish())) {
    UnlinkFile(beside);
    return false;
  }
  // Counts the whole write as one change, since the steps on the file beside it are not counted.
  if (ChangeRename(beside, path)) return true;
  // Called directly, not through Done, so the rename's code stays the one LastChangeError gives.
  UnlinkFile(beside);
  return false;
}

}  // namespace tarvelo
