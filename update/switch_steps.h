// The steps of a switch beyond its files: the folders a new release needs and the old
// one's folders that must go where the new one has a file, and the check, before
// anything changes, that no step passes through a link.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "update/journal.h"
#include "update/state_folder.h"

namespace tarvelo {

// Targets relative to the install folder, in the platform's form. The removals' and
// the folders' steps first, then the files': a file that becomes a folder is out of
// the way before the folder is made, and a folder emptied by the removals is gone
// before a file takes its place.
std::vector<SwitchStep> FolderSteps(const StateFolder& state, const std::vector<std::string>& fileTargets,
                                    const std::vector<std::string>& removedTargets);

// The first folder on the way to a target (relative) that is a link or reparse point, as
// a full path; none when every target is reached without one.
std::optional<std::string> LinkOnTheWayOfAny(const StateFolder& state, const std::vector<std::string>& targets);

}  // namespace tarvelo
