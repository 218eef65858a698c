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
// a guess. newList is asked for only once the applied bytes are in hand.
template <typename NewList>
InstallState AppliedList(const StateFolder& state, NewList newList) {
  InstallState read;
  std::string bytes;
  const bool readable = ReadWholeFileUpTo(state.AppliedList(), kMaxAppliedListBytes, bytes) == BoundedRead::Read;
  const std::optional<std::string_view> applying = newList();
  if (!readable) return read;
  if (applying && *applying == bytes) {
    read.appliedIsNew = true;
    return read;
  }
  if (ParseListBytes(bytes, ListFormatOfBytes(bytes), read.appliedRows, ListDocuments::UpdateListsOnly)) {
    read.appliedRows.clear();
  }
  return read;
}

template <typename NewList>
InstallState ReadState(const StateFolder& state, NewList newList) {
  InstallState read = AppliedList(state, newList);
  read.cache = LoadDigestCache(InstallDigestCache(state));
  FileStamp stamp;
  for (const FileEntry& row : read.appliedRows) GetFileStamp(RowFilePath(state.root, row.FileName), stamp);
  return read;
}

}  // namespace

DigestCacheUse InstallDigestCache(const StateFolder& state) {
  return DigestCacheUse{state.DigestCache(), false, RowFilePath(state.root, "").size()};
}

InstallState ReadInstallState(const StateFolder& state, std::optional<std::string_view> newList) {
  return ReadState(state, [newList] { return newList; });
}

InstallStateRead::InstallStateRead(const StateFolder& state) : state_(state) {
  try {
    thread_ = std::thread([this] {
      read_ = ReadState(state_, [this] {
        std::unique_lock lock(mutex_);
        told_.wait(lock, [this] { return haveNewList_; });
        return newList_;
      });
    });
  } catch (const std::system_error&) {
  }
}

InstallStateRead::~InstallStateRead() {
  Tell(std::nullopt);
  if (thread_.joinable()) thread_.join();
}

void InstallStateRead::Tell(std::optional<std::string_view> newList) {
  std::lock_guard lock(mutex_);
  if (haveNewList_) return;
  haveNewList_ = true;
  newList_ = newList;
  told_.notify_all();
}

void InstallStateRead::NewListRead(std::string_view bytes) { Tell(bytes); }

InstallState InstallStateRead::Take() {
  if (!thread_.joinable()) return ReadInstallState(state_, haveNewList_ ? newList_ : std::nullopt);
  Tell(std::nullopt);
  thread_.join();
  return std::move(read_);
}

}  // namespace tarvelo
