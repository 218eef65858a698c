// What an install folder's own state holds that does not depend on the list being
// applied: the rows of the list applied last and the digest cache. The updater reads it
// on a thread of its own while the list is fetched, and asks the files the applied rows
// name for their stamps on the way, so that the digests' own questions find them at
// hand rather than on a cold disk.
#pragma once

#include <thread>
#include <vector>

#include "model/file_entry.h"
#include "scan/scan_digests.h"
#include "update/state_folder.h"

namespace tarvelo {

struct InstallState {
  std::vector<FileEntry> appliedRows;  // none when there is none or it cannot be read
  LoadedDigestCache cache;
};

// The use of the folder's digest cache: its paths are kept relative to the folder.
DigestCacheUse InstallDigestCache(const StateFolder& state);

InstallState ReadInstallState(const StateFolder& state);

// ReadInstallState on a thread, started at once; without a thread, on the one that takes.
class InstallStateRead {
 public:
  explicit InstallStateRead(const StateFolder& state);
  ~InstallStateRead();
  InstallStateRead(const InstallStateRead&) = delete;
  InstallStateRead& operator=(const InstallStateRead&) = delete;

  InstallState Take();

 private:
  const StateFolder& state_;
  InstallState read_;
  std::thread thread_;
};

}  // namespace tarvelo
