// Switching an install folder from one release to the next through the journal, and
// finishing or undoing a switch that a power cut or a kill stopped. Every step can be
// done again after it was done, whole or half, so a recovery that is itself stopped
// is simply run once more.
#pragma once

#include <string>
#include <vector>

#include "update/journal.h"
#include "update/state_folder.h"

namespace tarvelo {

enum class SwitchOutcome {
  Switched,    // the folder holds the new release
  RolledBack,  // a step failed; the folder holds the old release again
  Stuck,       // a step failed and so did putting an old file back; the journal stays
};

struct SwitchResult {
  SwitchOutcome outcome = SwitchOutcome::Switched;
  std::string failedPath;  // the file a step could not move
  int systemError = 0;     // the system's reason; 0 when unknown
  // The run's work folders when they could not be removed and were set aside.
  std::vector<std::string> leftovers;
};

// The staged files are in the state's staging folder, checked. Writes the journal, moves
// every old file to the backup folder, then, in the steps' order, the removals, the
// folders and every staged file into its place; on success the journal, the backups and
// the staging folder are removed.
SwitchResult SwitchRelease(const StateFolder& state, const std::vector<SwitchStep>& steps);

enum class RecoveryOutcome {
  Nothing,          // no journal
  FinishedForward,  // every staged file was there and checked: the new release
  RolledBack,       // a staged file was missing or damaged: the old release
  Unreadable,       // a journal that cannot be read; nothing was touched
  Stuck,            // a file could not be moved; the journal stays for the next run
};

struct RecoveryResult {
  RecoveryOutcome outcome = RecoveryOutcome::Nothing;
  std::string failedPath;
  int systemError = 0;  // the system's reason; 0 when unknown
  // Work folders of earlier runs that could not be removed and were set aside.
  std::vector<std::string> leftovers;
};

// Runs before anything else an updater does. Without a journal it only clears what
// earlier runs left in their staging and backup folders.
RecoveryResult RecoverInterruptedSwitch(const StateFolder& state);

// Removes a work folder of the state folder and its files. Runs only where no journal
// needs what it removes, so its removals need not be flushed.
bool ClearFolder(const std::string& folder);

}  // namespace tarvelo
