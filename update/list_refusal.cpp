#include "update/list_refusal.h"

#include <unordered_map>

#include "common/safe_list_name.h"
#include "common/short_name.h"
#include "common/windows_name.h"
#include "update/state_folder.h"

namespace tarvelo {
namespace {

bool IsDigestText(const std::string& digest) {
  if (digest.size() != 32) return false;
  for (char c : digest) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

}  // namespace

std::optional<ListRefusal> RefuseList(const std::vector<FileEntry>& rows) {
  std::unordered_map<std::string, const std::string*> seen;
  for (const FileEntry& row : rows) {
    if (!IsSafeListName(row.FileName)) return ListRefusal{RefusalReason::UnsafeName, row.FileName, ""};
    if (IsInsideStateFolder(row.FileName)) return ListRefusal{RefusalReason::StateFolder, row.FileName, ""};
    if (NamesAShortName(row.FileName)) return ListRefusal{RefusalReason::ShortName, row.FileName, ""};
    auto [earlier, fresh] = seen.emplace(WindowsNameKey(row.FileName), &row.FileName);
    if (!fresh) return ListRefusal{RefusalReason::SameWindowsFile, row.FileName, *earlier->second};
    if (!IsDigestText(row.MD5)) return ListRefusal{RefusalReason::BadDigest, row.FileName, ""};
    if (row.Size < 0) return ListRefusal{RefusalReason::BadSize, row.FileName, ""};
  }
  return std::nullopt;
}

}  // namespace tarvelo
