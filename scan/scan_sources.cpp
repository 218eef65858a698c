/*
 * Reduces the paths a user gave to distinct sources by comparing each one with those already kept,
 * and proposes a root along the way.
 */
#include "scan/scan_sources.h"

#include <algorithm>

#include "common/file_system.h"
#include "common/text.h"

namespace tarvelo {

bool IsSameSource(std::string_view a, std::string_view b) { return EqualsIgnoringAsciiCase(a, b); }

std::string ProposedRoot(std::string_view source) { return GetParentFolder(source, kPathSeparator); }

ScanSources CollectScanSources(const std::vector<std::string>& paths) {
  ScanSources sources;
  for (const std::string& path : paths) {
    const bool listed = std::any_of(sources.paths.begin(), sources.paths.end(),
                                    [&path](const std::string& known) { return IsSameSource(known, path); });
    if (listed) continue;
    sources.paths.push_back(path);
    // Only a newly kept path moves the root: after C:\a\x, D:\b\y, c:\A\X it stays at y's folder.
    sources.proposedRoot = ProposedRoot(path);
  }
  return sources;
}

}  // namespace tarvelo
