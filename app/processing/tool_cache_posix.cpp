#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "common/file_system.h"
#include "app/processing/tool_cache.h"

namespace tarvelo {
namespace {

// mkdir -p, each new folder for its owner alone as the XDG folders are.
bool MakeFolders(const std::string& folder) {
  for (size_t at = folder.find('/', 1); ; at = folder.find('/', at + 1)) {
    const std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (at == std::string::npos) break;
  }
  return IsDirectory(folder);
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::optional<std::string> ToolCacheFolder() {
  std::string base;
  // The XDG rule: a relative path is no base folder.
  if (const char* cacheHome = std::getenv("XDG_CACHE_HOME"); cacheHome && cacheHome[0] == '/') {
    base = WithoutTrailingSlashes(cacheHome);
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = WithoutTrailingSlashes(home) + "/.cache";
  } else {
    return std::nullopt;
  }
  std::string folder = base + "/tarvelo";
  if (!MakeFolders(folder)) return std::nullopt;
  return folder;
}

}  // namespace tarvelo
