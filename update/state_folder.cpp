#include "update/state_folder.h"

#include "common/file_system.h"
#include "common/row_file_path.h"

namespace tarvelo {
namespace {

std::string Inside(const std::string& folder, std::string_view name) {
  return folder + kPathSeparator + std::string(name);
}

}  // namespace

std::string StateFolder::Lock() const { return Inside(path, "lock"); }
std::string StateFolder::Journal() const { return Inside(path, "journal"); }
std::string StateFolder::DigestCache() const { return Inside(path, "digests.cache"); }
std::string StateFolder::Staging() const { return Inside(path, "staging"); }
std::string StateFolder::Partial() const { return Inside(path, "partial"); }
std::string StateFolder::Backup() const { return Inside(path, "backup"); }
std::string StateFolder::AppliedList() const { return Inside(path, "applied-list"); }
std::string StateFolder::AppliedSignature() const { return Inside(path, "applied-list.minisig"); }
std::string StateFolder::Trust() const { return Inside(path, "trust"); }

StateFolder StateFolderOf(const std::string& installFolder) {
  return {installFolder, RowFilePath(installFolder, std::string(kStateFolderName))};
}

bool IsStateFolder(const std::string& root, const std::string& fullPath) {
  return IsSamePathText(fullPath, StateFolderOf(root).path);
}

}  // namespace tarvelo
