// Recording the release an installer laid down as the one applied, so that the next
// update knows which files it may remove. No file of the release changes: every row's
// file must already have the row's size and digest (through the folder's digest cache, as
// an update checks them), and only then are the list, its signature and the trust file
// recorded, in a switch of the state files alone. Files that a list recorded before
// named and this one does not are left where they are, never removed.
#pragma once

#include <optional>
#include <string>

#include "scan/scan_report.h"
#include "update/install_state.h"
#include "update/run_update.h"
#include "update/update_request.h"

namespace tarvelo {

enum class FileDifference { Missing, NotAFile, Unreadable, Different };

struct DifferingFile {
  std::string path;  // full path of the first row's file, in list order, that differs
  FileDifference difference;
  int systemError = 0;  // why it cannot be read
};

struct AdoptResult {
  // As an update that may change only the state files reports it: UpToDate once recorded.
  UpdateResult update;
  std::optional<DifferingFile> differs;  // set with update.outcome NotStaged; nothing changed
};

// Runs with the folder's lock held and after RecoverInterruptedSwitch, as RunUpdate does.
AdoptResult AdoptRelease(UpdateRequest request, InstallState installed, ScanReport& report);

}  // namespace tarvelo
