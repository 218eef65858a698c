// Whether a list may be applied to a folder at all, asked before anything is touched.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/file_entry.h"

namespace tarvelo {

enum class RefusalReason {
  UnsafeName,      // would reach outside the folder, a device or a stream (IsSafeListName)
  StateFolder,     // names the updater's own state folder
  ShortName,       // a component shaped as an 8.3 short name, which may be another file (NamesAShortName)
  SameWindowsFile, // two rows name one file on a Windows client
  BadDigest,       // not 32 hex digits: nothing to check a fetched file against
  BadSize,         // negative
};

struct ListRefusal {
  RefusalReason reason;
  std::string name;
  std::string otherName;  // the earlier row, for SameWindowsFile
};

// The first row that makes the list unfit, in list order; none for a list to apply.
std::optional<ListRefusal> RefuseList(const std::vector<FileEntry>& rows);

}  // namespace tarvelo
