// The warning a processing run ends with when some of its rows cannot serve a client:
// files that could not be read, folders whose files could not be listed, pipes, sockets
// and devices left out, and files kept under their full path because they lie outside
// the root.
#pragma once

#include <string>
#include <vector>

namespace tarvelo {

struct RunTroubles {
  std::vector<std::string> unreadable;         // row names, in row order
  std::vector<std::string> unreadableFolders;  // relative names ending in '\', in walk order
  std::vector<std::string> skippedSpecial;     // relative names, in walk order
  std::vector<std::string> outsideRoot;
  bool Any() const {
    return !unreadable.empty() || !unreadableFolders.empty() || !skippedSpecial.empty() || !outsideRoot.empty();
  }
};

// How many of each, and the first names of each; CR LF between lines.
std::string FormatRunWarning(const RunTroubles& troubles);

}  // namespace tarvelo
