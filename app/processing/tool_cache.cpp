/*
 * Derives a cache file's path from a hash of the normalised root, so "/Srv/Game/" and "/srv/game"
 * give the same file.
 */
#include "app/processing/tool_cache.h"

#include "common/file_system.h"
#include "common/text.h"
#include "digest/md5.h"

namespace tarvelo {

std::string ToolCacheFile(const std::string& folder, std::string_view root) {
  std::string key;
  key.reserve(root.size());
  for (char c : root) key += IsPathSeparator(c) ? '\\' : ToAsciiLower(c);
  while (key.size() > 1 && key.back() == '\\') key.pop_back();
  // Holds exactly 32 hex digits without a terminator, hence the explicit length in append.
  char hex[32];
  Md5HexOf(key.data(), key.size(), hex);
  std::string file = folder;
  if (file.empty() || !IsPathSeparator(file.back())) file += kPathSeparator;
  return file.append(hex, sizeof hex) + ".cache";
}

}  // namespace tarvelo
