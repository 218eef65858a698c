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

#include "scan/scan_report.h"
#include "update/install_state.h"
#include "update/list_refusal.h"
#include "update/staging.h"
#include "update/update_request.h"

namespace tarvelo {

enum class UpdateOutcome {
  Updated,
  UpToDate,
  Refused,     // the list is unfit; nothing changed
  Unfit,       // the folder is unfit to update (see FolderProblem); nothing changed
  NotStaged,   // a file could not be staged; nothing changed
  RolledBack,  // the switch failed and was undone
  Stuck,       // the switch failed and could not be undone; the next run recovers
};

// What makes an install folder unfit for any list.
enum class FolderProblemKind {
  LinkOnTheWay,      // a folder the update would pass through is a link or reparse point
  UnsafeAppliedName, // the applied list names a file outside the folder or in its state
  ShortNameAlias,    // a file to write is reached by a second (8.3 short) name of another file
};

struct FolderProblem {
  FolderProblemKind kind;
  std::string path;      // the link's full path, the applied list's name, or the row's path up to the alias
  std::string longName;  // ShortNameAlias: the name the file has
  int systemError = 0;   // ShortNameAlias: why the name could not be read, if so
};

struct UpdateResult {
  UpdateOutcome outcome = UpdateOutcome::UpToDate;
  std::optional<ListRefusal> refusal;
  std::optional<FolderProblem> folderProblem;  // Unfit
  std::optional<StageFailure> stageFailure;  // the second try's
  std::string failedPath;                    // RolledBack, Stuck
  int systemError = 0;                       // why failedPath could not be changed; 0 when unknown
  // Work folders of earlier runs that could not be removed and were moved aside.
  std::vector<std::string> leftovers;
  size_t fetched = 0;  // files copied from the base
  size_t moved = 0;    // files copied from elsewhere in the folder
  size_t removed = 0;
  int64_t bytesFetched = 0;
};

// installed: the folder's state as read before the list (see install_state.h).
UpdateResult RunUpdate(const UpdateRequest& request, InstallState installed, ScanReport& report);

}  // namespace tarvelo
