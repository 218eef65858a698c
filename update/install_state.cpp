#include "update/install_state.h"

#include <string>
#include <system_error>
#include <utility>

#include "common/file_system.h"
#include "listfile/list_formats.h"
#include "common/row_file_path.h"

namespace tarvelo {
namespace {

// None when there is no applied list or it cannot be read, so that nothing is removed on
// a guess.
std::vector<FileEntry> AppliedRows(const StateFolder& state) {
  std::string bytes;
  std::vector<FileEntry> rows;
  if (ReadWholeFileUpTo(state.AppliedList(), kMaxAppliedListBytes, bytes) != BoundedRead::Read ||
      ParseListBytes(bytes, ListFormatOfBytes(bytes), rows, ListDocuments::UpdateListsOnly)) {
    return {};
  }
  return rows;
}

}  // namespace

DigestCacheUse InstallDigestCache(const StateFolder& state) {
  return DigestCacheUse{state.DigestCache(), false, RowFilePath(state.root, "").size()};
}

InstallState ReadInstallState(const StateFolder& state) {
  InstallState read{AppliedRows(state), LoadDigestCache(InstallDigestCache(state))};
  FileStamp stamp;
  for (const FileEntry& row : read.appliedRows) GetFileStamp(RowFilePath(state.root, row.FileName), stamp);
  return read;
}

InstallStateRead::InstallStateRead(const StateFolder& state) : state_(state) {
  try {
    thread_ = std::thread([this] { read_ = ReadInstallState(state_); });
  } catch (const std::system_error&) {
  }
}

InstallStateRead::~InstallStateRead() {
  if (thread_.joinable()) thread_.join();
}

InstallState InstallStateRead::Take() {
  if (!thread_.joinable()) return ReadInstallState(state_);
  thread_.join();
  return std::move(read_);
}

}  // namespace tarvelo
