// What a scan tells whoever started it, beside the progress, pumps and status of any long
// work: what the walk left out or could not list, what became of the digest cache, and
// each row as it is made. The CLI words these on stderr, the tool gathers them for its
// warning box, and the tests record them. Every event comes on the thread that runs
// the scan.
#pragma once

#include <string>

#include "model/entry_list.h"
#include "common/work_report.h"
#include "digest/digest_cache.h"
#include "scan/source_walk.h"

namespace tarvelo {

enum class ExcludeKind { Pattern, FolderName };

// Why a cache that the run changed was not written.
enum class CacheWriteProblem {
  NoLongerReplaceable,  // the file became something a cache may not replace while the run read
  TooLarge,             // beyond kMaxDigestCacheBytes
  WriteFailed,
};

class ScanReport : public WorkReport {
 public:
  // The walk's, in walk order: a pipe, socket or device left out, and a folder whose
  // entries could not be listed (its relative name ends in '\').
  virtual void SkippedSpecialFile(const SourceFile& file) { (void)file; }
  virtual void UnreadableFolder(const SourceFile& folder) { (void)folder; }
  // After the walk, each exclude that left nothing out, in the order given.
  virtual void UnusedExclude(ExcludeKind kind, const std::string& text) {
    (void)kind;
    (void)text;
  }
  // The cache could not be used (state is not Read): every file is read.
  virtual void CacheNotRead(CacheState state) { (void)state; }
  // After the digests. found is what the cache's path names then.
  virtual void CacheNotWritten(CacheWriteProblem problem, CacheFileKind found) {
    (void)problem;
    (void)found;
  }
  // Each row in walk order, by its name in the list: RowStarting before its digest is
  // waited for; then, when they apply, UnreadableFile (the row has an empty digest and
  // size 0) and OutsideRoot (the row keeps the file's full path); then RowDone.
  virtual void RowStarting(const std::string& name) { (void)name; }
  virtual void UnreadableFile(const std::string& name) { (void)name; }
  virtual void OutsideRoot(const std::string& name) { (void)name; }
  virtual void RowDone(const FileEntry& row) { (void)row; }
};

}  // namespace tarvelo
