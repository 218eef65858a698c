/*
 * Turns a release's targets and what now stands on disk into folder steps, and looks for links on
 * the way to the targets. Neither function moves, makes or removes anything. The order of the
 * steps matters, since DoAll runs them as listed and UndoAll backwards.
 */
#include "update/switch_steps.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "common/file_system.h"
#include "update/durable_files.h"

namespace tarvelo {
namespace {

std::string Full(const StateFolder& state, const std::string& relative) {
  return state.root + kPathSeparator + relative;
}

bool IsRealFolder(const std::string& path) { return IsDirectory(path) && !IsLink(path); }

size_t Depth(const std::string& relative) { return std::count(relative.begin(), relative.end(), kPathSeparator); }

}  // namespace

std::vector<SwitchStep> FolderSteps(const StateFolder& state, const std::vector<std::string>& fileTargets,
                                    const std::vector<std::string>& removedTargets) {
  std::set<std::string> toRemove;
  std::unordered_set<std::string> folders;  // asked already: there, or made by a step
  std::vector<std::string> madeInOrder;
  for (const std::string& target : fileTargets) {
    // Walks the parents from the top down: "data/ui/a.txt" asks for "data", then "data/ui", so a
    // folder is made after the one that holds it.
    for (size_t at = target.find(kPathSeparator); at != std::string::npos; at = target.find(kPathSeparator, at + 1)) {
      std::string folder = target.substr(0, at);
      if (folders.count(folder)) continue;
      if (!IsRealFolder(Full(state, folder))) madeInOrder.push_back(folder);
      folders.insert(std::move(folder));
    }
    // A folder stands where the file goes: MoveOldAway fails the switch there unless a
    // RemoveFolder step names the same target.
    if (!IsRealFolder(Full(state, target))) continue;
    // The folder and every folder between it and a removed file below it.
    toRemove.insert(target);
    // The closing separator keeps "database/x" from counting as below "data". For target "data",
    // the removed "data/ui/x" adds "data/ui".
    const std::string below = target + kPathSeparator;
    for (const std::string& removed : removedTargets) {
      if (!removed.starts_with(below)) continue;
      for (size_t at = removed.find(kPathSeparator, below.size()); at != std::string::npos;
           at = removed.find(kPathSeparator, at + 1)) {
        toRemove.insert(removed.substr(0, at));
      }
    }
  }
  std::vector<std::string> removedInOrder(toRemove.begin(), toRemove.end());
  // Deepest first, since a folder must be empty before it goes: "data/ui" (depth 1) comes before
  // "data" (depth 0).
  std::stable_sort(removedInOrder.begin(), removedInOrder.end(),
                   [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); });
  std::vector<SwitchStep> steps;
  for (const std::string& folder : removedInOrder) steps.push_back({StepKind::RemoveFolder, folder, "", "", "", 0});
  for (const std::string& folder : madeInOrder) steps.push_back({StepKind::MakeFolder, folder, "", "", "", 0});
  return steps;
}

std::optional<std::string> LinkOnTheWayOfAny(const StateFolder& state, const std::vector<std::string>& targets) {
  ContainChangesIn(state.root);
  std::set<std::string> checked;
  for (const std::string& target : targets) {
    const size_t last = target.rfind(kPathSeparator);
    // A target directly in the root has no folder to check; targets with the same parent are
    // looked up once.
    if (last == std::string::npos || !checked.insert(target.substr(0, last)).second) continue;
    const std::string link = LinkOnTheWay(Full(state, target));
    if (!link.empty()) return link;
  }
  return std::nullopt;
}

}  // namespace tarvelo
