#include "scan/source_walk.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "common/file_system.h"
#include "common/run_shares.h"
#include "common/text.h"
#include "common/windows_name.h"

namespace tarvelo {
namespace {

std::string WithTrailingSeparator(std::string_view path) {
  std::string completed(path);
  if (completed.empty() || !IsPathSeparator(completed.back())) completed += kPathSeparator;
  return completed;
}

bool StartsWithFolder(std::string_view path, std::string_view folder) {
  if (path.size() < folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    if (IsPathSeparator(path[i]) && IsPathSeparator(folder[i])) continue;
    if (ToAsciiLower(path[i]) != ToAsciiLower(folder[i])) return false;
  }
  return true;
}

// How much of path the root completed by a separator takes up; 0 when path does not
// lie inside it. Every file of a walk passes here, so nothing is allocated.
size_t RootPrefixLength(std::string_view path, std::string_view root) {
  if (root.empty() || !StartsWithFolder(path, root)) return 0;
  if (IsPathSeparator(root.back())) return root.size();
  return path.size() > root.size() && IsPathSeparator(path[root.size()]) ? root.size() + 1 : 0;
}

std::string WithListSeparators(std::string_view path) {
  std::string name(path);
  for (char& c : name) {
    if (IsPathSeparator(c)) c = '\\';
  }
  return name;
}

struct WalkedFile {
  SourceFile file;
  bool special = false;
};

// One folder of the walk, listed by whichever thread takes it. Its files and
// subfolders keep the order of the listing, so the walk order is rebuilt afterwards
// whatever order the folders were listed in.
struct FolderVisit {
  std::string path;
  std::vector<FileIdentity> ancestors;  // of the folders above it
  std::vector<WalkedFile> files;
  std::vector<FolderVisit*> subfolders;
  bool unlistable = false;
};

// The folders of a walk, shared by the threads that list them.
class FolderWalk {
 public:
  FolderWalk(const std::string& root, const SourcePathFilter& exclude, std::atomic<size_t>* found)
      : root_(root), exclude_(exclude), found_(found) {}

  FolderVisit* Add(std::string path, std::vector<FileIdentity> ancestors) {
    std::lock_guard lock(mutex_);
    visits_.push_back(std::make_unique<FolderVisit>(FolderVisit{std::move(path), std::move(ancestors), {}, {}, false}));
    waiting_.push_back(visits_.back().get());
    ++unlisted_;
    return visits_.back().get();
  }

  // Files and special files of the folders listed so far.
  size_t FileCount() const {
    size_t count = 0;
    for (const std::unique_ptr<FolderVisit>& visit : visits_) count += visit->files.size();
    return count;
  }

  // Lists folders until every folder, also those found meanwhile, is listed.
  void Work() {
    for (;;) {
      FolderVisit* visit = nullptr;
      {
        std::unique_lock lock(mutex_);
        listed_.wait(lock, [this] { return !waiting_.empty() || unlisted_ == 0; });
        if (waiting_.empty()) return;
        visit = waiting_.front();
        waiting_.pop_front();
      }
      List(*visit);
      {
        std::lock_guard lock(mutex_);
        --unlisted_;
      }
      listed_.notify_all();
    }
  }

 private:
  void List(FolderVisit& visit) {
    FileIdentity identity;
    if (GetFileIdentity(visit.path, identity)) {
      // A link back up to a folder being walked would lead round forever.
      if (std::find(visit.ancestors.begin(), visit.ancestors.end(), identity) != visit.ancestors.end()) return;
      visit.ancestors.push_back(identity);
    }
    const std::string base = WithTrailingSeparator(visit.path);
    std::vector<DirectoryEntry> entries;
    if (!ListDirectory(base, entries)) {
      visit.unlistable = true;
      return;
    }
    // The same order on every platform and file system, FAT and network volumes
    // included: the one an NTFS folder keeps its names in.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return WindowsNameLess(a.name, b.name); });
    for (const DirectoryEntry& entry : entries) {
      std::string fullPath = base + entry.name;
      if (exclude_ && exclude_(fullPath)) continue;
      if (entry.kind == FileKind::Directory) {
        visit.subfolders.push_back(Add(std::move(fullPath), visit.ancestors));
        continue;
      }
      std::string relativeName = RelativeName(fullPath, root_);
      visit.files.push_back({SourceFile{std::move(fullPath), std::move(relativeName)}, entry.kind == FileKind::Special});
    }
    if (found_) *found_ += visit.files.size();
    if (!visit.subfolders.empty()) listed_.notify_all();
  }

  const std::string& root_;
  const SourcePathFilter& exclude_;
  std::atomic<size_t>* found_;
  std::mutex mutex_;
  std::condition_variable listed_;  // a folder was found or listed
  std::deque<std::unique_ptr<FolderVisit>> visits_;
  std::deque<FolderVisit*> waiting_;
  size_t unlisted_ = 0;
};

// The name a folder is reported under: its relative name ending in '\'. The root
// itself, which has no relative name, keeps its path as a file outside it would.
SourceFile FolderOf(const std::string& path, const std::string& root) {
  std::string_view folder = path;
  while (folder.size() > 1 && IsPathSeparator(folder.back())) folder.remove_suffix(1);
  return {path, RelativeName(folder, root) + '\\'};
}

struct WalkVisitors {
  const std::string& root;
  const SkippedFileVisitor& skipped;
  const UnreadableFolderVisitor& unreadable;
};

// A folder's files first, then each subfolder completely before the next.
void TakeInWalkOrder(FolderVisit& visit, std::vector<SourceFile>& files, const WalkVisitors& visitors) {
  if (visit.unlistable) {
    if (visitors.unreadable) visitors.unreadable(FolderOf(visit.path, visitors.root));
    return;
  }
  const SkippedFileVisitor& skipped = visitors.skipped;
  for (WalkedFile& walked : visit.files) {
    if (!walked.special) {
      files.push_back(std::move(walked.file));
    } else if (skipped) {
      skipped(walked.file);
    }
  }
  for (FolderVisit* subfolder : visit.subfolders) TakeInWalkOrder(*subfolder, files, visitors);
}

}  // namespace

bool IsInsideRoot(std::string_view path, std::string_view root) { return RootPrefixLength(path, root) > 0; }

std::string RelativeName(std::string_view fullPath, std::string_view root) {
  return WithListSeparators(fullPath.substr(RootPrefixLength(fullPath, root)));
}

std::vector<SourceFile> CollectSourceFiles(const std::vector<std::string>& sources, const std::string& root,
                                           const SourcePathFilter& exclude, const SkippedFileVisitor& skipped,
                                           int jobs, const UnreadableFolderVisitor& unreadable,
                                           std::atomic<size_t>* found) {
  FolderWalk walk(root, exclude, found);
  // Per source: the folder to walk, or the source as one file.
  std::vector<FolderVisit*> folders(sources.size(), nullptr);
  std::vector<WalkedFile> singles(sources.size());
  for (size_t i = 0; i < sources.size(); ++i) {
    const std::string& source = sources[i];
    const FileKind kind = GetFileKind(source);
    if (kind == FileKind::None) continue;
    if (kind == FileKind::Directory) {
      folders[i] = walk.Add(source, {});
    } else if (!exclude || !exclude(source)) {
      singles[i] = {SourceFile{source, RelativeName(source, root)}, kind == FileKind::Special};
    }
  }

  RunShares(std::max(jobs, 1), [&walk](int) { walk.Work(); });

  std::vector<SourceFile> files;
  files.reserve(walk.FileCount() + sources.size());
  const WalkVisitors visitors{root, skipped, unreadable};
  for (size_t i = 0; i < sources.size(); ++i) {
    if (folders[i]) {
      TakeInWalkOrder(*folders[i], files, visitors);
    } else if (singles[i].special) {
      if (skipped) skipped(singles[i].file);
    } else if (!singles[i].file.fullPath.empty()) {
      files.push_back(std::move(singles[i].file));
    }
  }
  return files;
}

}  // namespace tarvelo
