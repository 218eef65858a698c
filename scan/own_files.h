// The files a command keeps beside the folder it walks: the list it writes or reads and
// its cache. An earlier run may have left them inside that folder, yet they are never
// part of the folder's content.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scan/source_walk.h"

namespace tarvelo {

// True for a full path that names one of files. Files are recognised by identity, so
// that links and other spellings of their paths are caught too; only paths of the same
// last name are asked for theirs. A file that does not exist yet, or a folder, names
// nothing.
SourcePathFilter MatchesOwnFiles(const std::vector<std::optional<std::string>>& files);

}  // namespace tarvelo
