#include "scan/source_walk.h"

#include <algorithm>

#include "common/file_system.h"
#include "common/text.h"

namespace tarvelo {
namespace {

// Windows takes '/' as well as '\'; elsewhere '\' is an ordinary byte of a name.
bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

std::string WithTrailingSeparator(std::string_view path) {
  std::string completed(path);
  if (completed.empty() || !IsSeparator(completed.back())) completed += kPathSeparator;
  return completed;
}

bool StartsWithFolder(std::string_view path, std::string_view folder) {
  if (path.size() < folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    if (IsSeparator(path[i]) && IsSeparator(folder[i])) continue;
    if (ToAsciiLower(path[i]) != ToAsciiLower(folder[i])) return false;
  }
  return true;
}

std::string WithListSeparators(std::string_view path) {
  std::string name(path);
  for (char& c : name) {
    if (IsSeparator(c)) c = '\\';
  }
  return name;
}

bool WalkFolder(const std::string& folder, const std::string& root, const SourceFileVisitor& visit,
                const SourcePathFilter& exclude, std::vector<FileIdentity>& ancestors) {
  FileIdentity identity;
  bool identified = GetFileIdentity(folder, identity);
  if (identified) {
    if (std::find(ancestors.begin(), ancestors.end(), identity) != ancestors.end()) return true;
    ancestors.push_back(identity);
  }

  std::string base = WithTrailingSeparator(folder);
  std::vector<DirectoryEntry> entries;
  bool going = true;
  if (ListDirectory(base, entries)) {
    for (const DirectoryEntry& entry : entries) {
      if (entry.isDirectory) continue;
      std::string fullPath = base + entry.name;
      if (exclude && exclude(fullPath)) continue;
      if (!visit(SourceFile{fullPath, RelativeName(fullPath, root)})) {
        going = false;
        break;
      }
    }
    for (size_t i = 0; going && i < entries.size(); ++i) {
      if (!entries[i].isDirectory) continue;
      std::string fullPath = base + entries[i].name;
      if (exclude && exclude(fullPath)) continue;
      going = WalkFolder(fullPath, root, visit, exclude, ancestors);
    }
  }

  if (identified) ancestors.pop_back();
  return going;
}

}  // namespace

std::string RelativeName(std::string_view fullPath, std::string_view root) {
  if (!root.empty()) {
    std::string folder = WithTrailingSeparator(root);
    if (StartsWithFolder(fullPath, folder)) fullPath.remove_prefix(folder.size());
  }
  return WithListSeparators(fullPath);
}

bool ScanFolder(const std::string& folder, const std::string& root, const SourceFileVisitor& visit,
                const SourcePathFilter& exclude) {
  std::vector<FileIdentity> ancestors;
  return WalkFolder(folder, root, visit, exclude, ancestors);
}

bool WalkSource(const std::string& source, const std::string& root, const SourceFileVisitor& visit,
                const SourcePathFilter& exclude) {
  // A path that does not exist counts as a folder, which then lists nothing.
  if (IsDirectory(source) || !PathExists(source)) return ScanFolder(source, root, visit, exclude);
  if (exclude && exclude(source)) return true;
  return visit(SourceFile{source, RelativeName(source, root)});
}

std::vector<SourceFile> CollectSourceFiles(const std::vector<std::string>& sources, const std::string& root,
                                           const SourcePathFilter& exclude) {
  std::vector<SourceFile> files;
  auto collect = [&files](const SourceFile& file) {
    files.push_back(file);
    return true;
  };
  for (const std::string& source : sources) WalkSource(source, root, collect, exclude);
  return files;
}

}  // namespace tarvelo
