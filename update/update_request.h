// What one update is asked to do: the folder, the list and where its files lie. Apart
// from run_update.h so that the staging of the files, which run_update.cpp calls, can
// take it without including the run that calls it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/file_entry.h"
#include "update/http_download.h"
#include "update/state_folder.h"

namespace tarvelo {

struct UpdateRequest {
  StateFolder state;
  std::vector<FileEntry> rows;                // of the list
  std::string listBytes;                      // recorded as the applied list
  std::optional<std::string> signatureBytes;  // recorded beside it
  std::string base;                           // a folder, or the http(s) URL of one
  HttpLimits http;                            // for a base URL
  int jobs = 1;
  bool countBytes = false;  // for a progress line over the digests
  std::optional<std::string> trustBytes;  // the trust file's new bytes; none leaves it as it is
  // Only the state files may change: a row whose file differs stops the run as NotStaged
  // (Mismatch) before anything is staged (adopt_release.h).
  bool recordOnly = false;
};

}  // namespace tarvelo
