#include "common/temporary_name.h"

#include <random>

#include "common/file_system.h"

namespace tarvelo {

std::string TemporaryNameBeside(const std::string& path) {
  std::random_device random;
  const std::string suffix = ".tarvelo-" + std::to_string(random()) + ".tmp";
  const size_t nameAt = path.size() - LastPathComponent(path).size();
  size_t keep = path.size() - nameAt;
  if (keep + suffix.size() > kMaxFileNameLength) {
    keep = kMaxFileNameLength - suffix.size();
    // Never end inside a UTF-8 character: a continuation byte is 10xxxxxx.
    while (keep > 0 && (static_cast<unsigned char>(path[nameAt + keep]) & 0xC0) == 0x80) --keep;
  }
  return path.substr(0, nameAt + keep) + suffix;
}

}  // namespace tarvelo
