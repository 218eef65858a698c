// Where the tool keeps its digest caches: one file per root in a folder of the user's,
// so that a second processing run of a tree reads only the files that changed, with no
// setting to make.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvelo {

// The folder, made when missing: %LOCALAPPDATA%\Tarvelo on Windows; elsewhere
// $XDG_CACHE_HOME/tarvelo, or ~/.cache/tarvelo when that names no absolute folder.
// nullopt when the system names none or it cannot be made: the run then reads every file.
std::optional<std::string> ToolCacheFolder();

// The cache of a root inside folder: the MD5 of the root with A-Z folded and every
// separator as '\', without trailing ones, in hex, then ".cache". Spellings of one
// folder that differ only so share a cache.
std::string ToolCacheFile(const std::string& folder, std::string_view root);

}  // namespace tarvelo
