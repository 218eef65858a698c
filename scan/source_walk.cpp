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

struct WalkHooks {
  const SourceFileVisitor& visit;
  const SourcePathFilter& exclude;
  const SkippedFileVisitor& skipped;
};

bool WalkFolder(const std::string& folder, const std::string& root, const WalkHooks& hooks,
                std::vector<FileIdentity>& ancestors) {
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
      if (entry.kind == FileKind::Directory) continue;
      std::string fullPath = base + entry.name;
      if (hooks.exclude && hooks.exclude(fullPath)) continue;
      SourceFile file{fullPath, RelativeName(fullPath, root)};
      if (entry.kind == FileKind::Special) {
        if (hooks.skipped) hooks.skipped(file);
      } else if (!hooks.visit(file)) {
        going = false;
        break;
      }
    }
    for (size_t i = 0; going && i < entries.size(); ++i) {
      if (entries[i].kind != FileKind::Directory) continue;
      std::string fullPath = base + entries[i].name;
      if (hooks.exclude && hooks.exclude(fullPath)) continue;
      going = WalkFolder(fullPath, root, hooks, ancestors);
    }
  }

  if (identified) ancestors.pop_back();
  return going;
}

}  // namespace

bool IsInsideRoot(std::string_view path, std::string_view root) {
  return !root.empty() && StartsWithFolder(path, WithTrailingSeparator(root));
}

std::string RelativeName(std::string_view fullPath, std::string_view root) {
  if (IsInsideRoot(fullPath, root)) fullPath.remove_prefix(WithTrailingSeparator(root).size());
  return WithListSeparators(fullPath);
}

bool ScanFolder(const std::string& folder, const std::string& root, const SourceFileVisitor& visit,
                const SourcePathFilter& exclude, const SkippedFileVisitor& skipped) {
  std::vector<FileIdentity> ancestors;
  return WalkFolder(folder, root, WalkHooks{visit, exclude, skipped}, ancestors);
}

bool WalkSource(const std::string& source, const std::string& root, const SourceFileVisitor& visit,
                const SourcePathFilter& exclude, const SkippedFileVisitor& skipped) {
  // A path that does not exist counts as a folder, which then lists nothing.
  FileKind kind = GetFileKind(source);
  if (kind == FileKind::Directory || kind == FileKind::None) return ScanFolder(source, root, visit, exclude, skipped);
  if (exclude && exclude(source)) return true;
  SourceFile file{source, RelativeName(source, root)};
  if (kind == FileKind::Special) {
    if (skipped) skipped(file);
    return true;
  }
  return visit(file);
}

std::vector<SourceFile> CollectSourceFiles(const std::vector<std::string>& sources, const std::string& root,
                                           const SourcePathFilter& exclude, const SkippedFileVisitor& skipped) {
  std::vector<SourceFile> files;
  auto collect = [&files](const SourceFile& file) {
    files.push_back(file);
    return true;
  };
  for (const std::string& source : sources) WalkSource(source, root, collect, exclude, skipped);
  return files;
}

}  // namespace tarvelo
