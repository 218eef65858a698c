// Checking a folder against an update list, as an updater on a client would: every
// row's file under the root is digested and compared with the row's digest and size.
// Planning, digesting and comparing are separate steps so that a front end can show
// progress over the digests and run them on as many threads as it likes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/entry_list.h"
#include "scan/exclude_rules.h"
#include "digest/parallel_digest.h"
#include "scan/source_walk.h"

namespace tarvelo {

enum class VerifyFinding { Changed, Missing, Unreadable, Duplicate, Unsafe, Extra };

// What happens to one row of the list.
enum class RowCheck { Digest, Excluded, Duplicate, Unsafe };

struct VerifyDifference {
  VerifyFinding finding;
  std::string name;  // the row's FileName, or the relative name of an extra file
};

// A row whose file has another name in letter case, found as a Windows client finds
// it (RowFileLookup).
struct CaseMatch {
  std::string rowName;   // the row's FileName
  std::string fileName;  // the file's name under the root, '\'-separated
};

struct VerifyPlan {
  std::vector<RowCheck> checks;     // one per row of the list
  std::vector<size_t> rows;         // the rows to digest, in list order
  std::vector<std::string> paths;   // the file under the root for each of those rows
  std::vector<CaseMatch> caseMatches;  // those rows found only by folding case, in list order
  std::vector<std::string> extras;  // names of files under the root that no row names
  std::vector<SourceFile> unreadableFolders;  // that the walk for extras could not list
};

// Every row lands in exactly one count, so the counts but extra and unreadableFolders
// add up to the rows.
struct VerifyReport {
  // Rows in list order, then unreadable folders and extras, each in walk order.
  std::vector<VerifyDifference> differences;
  // The plan's, whatever those rows' findings: the file each was compared with.
  std::vector<CaseMatch> caseMatches;
  size_t matched = 0;
  size_t changed = 0;
  size_t missing = 0;
  size_t unreadable = 0;
  size_t duplicate = 0;
  size_t unsafe = 0;
  size_t excluded = 0;
  size_t extra = 0;
  size_t unreadableFolders = 0;
  bool AllMatch() const {
    return changed == 0 && missing == 0 && unreadable == 0 && duplicate == 0 && unsafe == 0 && extra == 0 &&
           unreadableFolders == 0;
  }
};

// A row whose name is not safe to join to the root (IsSafeListName) is never opened.
// Otherwise rows the excludes leave out are not checked, and files and folders they
// leave out are not reported as extra; of rows that name one file on a Windows client (WindowsNameKey) the first is
// checked and the others are duplicates. A checked row's file is found as a Windows
// client finds it, letter case folded (RowFileLookup), on every platform. The walk for
// extras happens only when findExtra is set; it also leaves out what leaveOut is true for.
VerifyPlan PlanVerify(const std::vector<FileEntry>& rows, const std::string& root, bool findExtra,
                      ExcludeRules& excludes, const SourcePathFilter& leaveOut = nullptr);

// digests holds one result per plan path, in the same order. A row matches when the
// digests agree (hex digits in either case) and the sizes are equal; a row whose path
// is no file is missing, one that cannot be read is unreadable; any other
// disagreement is a change. A row whose file is not found under a folder the walk for
// extras could not list is unreadable, not missing: it may well be there.
VerifyReport CompareVerify(const std::vector<FileEntry>& rows, const VerifyPlan& plan,
                           const std::vector<FileDigest>& digests);

}  // namespace tarvelo
