/*
 * Resolves the given paths to a name and an identity once, then returns a filter that compares
 * each path it is asked about with that fixed set.
 */
#include "scan/own_files.h"

#include <string_view>

#include "common/file_system.h"
#include "common/text.h"

namespace tarvelo {
namespace {

struct OwnFile {
  std::string name;
  FileIdentity identity;
};

std::optional<OwnFile> FindOwnFile(const std::optional<std::string>& path) {
  FileIdentity identity;
  if (!path || IsDirectory(*path) || !GetFileIdentity(*path, identity)) return std::nullopt;
  return OwnFile{std::string(LastPathComponent(*path)), identity};
}

}  // namespace

SourcePathFilter MatchesOwnFiles(const std::vector<std::optional<std::string>>& files) {
  std::vector<OwnFile> own;
  for (const std::optional<std::string>& path : files) {
    // Identities are taken now, so a file first created after this call is not recognised by the
    // filter.
    if (std::optional<OwnFile> file = FindOwnFile(path)) own.push_back(std::move(*file));
  }
  // Captured by value, since own is gone by the time the filter runs.
  return [own](const std::string& fullPath) {
    for (const OwnFile& file : own) {
      FileIdentity candidate;
      if (EqualsIgnoringAsciiCase(LastPathComponent(fullPath), file.name) && GetFileIdentity(fullPath, candidate) &&
          candidate == file.identity) {
        return true;
      }
    }
    return false;
  };
}

}  // namespace tarvelo
