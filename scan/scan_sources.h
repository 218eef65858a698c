// The sources of a scan as a user names them: a path named twice (A-Z folded) is one
// source, and the root proposed for them is the folder that holds the last one. The
// processing window's list and `tarvelo-cli scan` follow the same rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

// Two spellings of one source.
bool IsSameSource(std::string_view a, std::string_view b);

// The root proposed for a source: its parent folder, ending in a separator.
std::string ProposedRoot(std::string_view source);

struct ScanSources {
  std::vector<std::string> paths;  // in the order given, each once
  std::string proposedRoot;        // for the last of them; empty when there is none
};

ScanSources CollectScanSources(const std::vector<std::string>& paths);

}  // namespace tarvelo
