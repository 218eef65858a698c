// What an install folder's own state holds that does not depend on the list being
// applied: the rows of the list applied last and the digest cache. The updater reads it
// on a thread of its own while the list is fetched, and asks the files the applied rows
// name for their stamps on the way, so that the digests' own questions find them at
// hand rather than on a cold disk.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "model/file_entry.h"
#include "scan/scan_digests.h"
#include "update/state_folder.h"

namespace tarvelo {

struct InstallState {
  // None when there is none, when it cannot be read, or when it is the new list.
  std::vector<FileEntry> appliedRows;
  // The applied list holds the new list's very bytes: its rows are the new rows, and a
  // million of them are not parsed and held twice.
  bool appliedIsNew = false;
  LoadedDigestCache cache;
};

// The use of the folder's digest cache: its paths are kept relative to the folder.
DigestCacheUse InstallDigestCache(const StateFolder& state);

// newList: the bytes of the list to apply, when they are known.
InstallState ReadInstallState(const StateFolder& state, std::optional<std::string_view> newList);

// ReadInstallState on a thread, started at once; without a thread, on the one that takes.
// The thread reads the applied list and waits for the new one's bytes before it parses
// the applied rows, which it leaves unparsed when the two are the same.
class InstallStateRead {
 public:
  explicit InstallStateRead(const StateFolder& state);
  ~InstallStateRead();
  InstallStateRead(const InstallStateRead&) = delete;
  InstallStateRead& operator=(const InstallStateRead&) = delete;

  // The new list's bytes, which must stay as they are until Take.
  void NewListRead(std::string_view bytes);
  InstallState Take();

 private:
  void Tell(std::optional<std::string_view> newList);

  const StateFolder& state_;
  std::mutex mutex_;
  std::condition_variable told_;
  bool haveNewList_ = false;
  std::optional<std::string_view> newList_;
  InstallState read_;
  std::thread thread_;
};

}  // namespace tarvelo
