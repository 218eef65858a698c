// One update of an install folder to a list whose files lie in a local folder or below
// an http(s) URL: the list's check, the digests of the files there (through the
// folder's digest cache), the plan, the staging of every file that differs, and the
// switch. Runs with the folder's lock held and after RecoverInterruptedSwitch; a
// signature is checked by the caller, which hands over the bytes it checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/file_entry.h"
#include "scan/scan_report.h"
#include "update/http_download.h"
#include "update/install_state.h"
#include "update/list_refusal.h"
#include "update/staging.h"
#include "update/state_folder.h"
#include "update/switch_release.h"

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
};

enum class UpdateOutcome {
  Updated,
  UpToDate,
  Refused,     // the list is unfit; nothing changed
  NotStaged,   // a file could not be staged; nothing changed
  RolledBack,  // the switch failed and was undone
  Stuck,       // the switch failed and could not be undone; the next run recovers
};

struct UpdateResult {
  UpdateOutcome outcome = UpdateOutcome::UpToDate;
  std::optional<ListRefusal> refusal;
  std::optional<StageFailure> stageFailure;  // the second try's
  std::string failedPath;                    // RolledBack, Stuck
  size_t fetched = 0;  // files copied from the base
  size_t moved = 0;    // files copied from elsewhere in the folder
  size_t removed = 0;
  int64_t bytesFetched = 0;
};

// installed: the folder's state as read before the list (see install_state.h).
UpdateResult RunUpdate(const UpdateRequest& request, InstallState installed, ScanReport& report);

}  // namespace tarvelo
