// The walk of a processing run: which files the sources name, in which order, and
// under which names. Kept apart from the hashing so that the CLI can hash the same
// files on several threads and still emit them in walk order.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

struct SourceFile {
  std::string fullPath;      // as the file system takes it
  std::string relativeName;  // the list's FileName, always '\'-separated
};

// Hears of each pipe, socket or device the walk leaves out, directly or through a link:
// reading one may block forever or never end, and it is no file a client could hold.
using SkippedFileVisitor = std::function<void(const SourceFile& file)>;
// Hears of each folder whose entries cannot be listed (no permission, a path too long
// to open), with the folder's relative name ending in '\': its files are not in the
// walk, and a list made without them would say nothing of it.
using UnreadableFolderVisitor = std::function<void(const SourceFile& folder)>;
// True for a full path the walk leaves out: a file is not visited, a folder not entered.
using SourcePathFilter = std::function<bool(const std::string& fullPath)>;

// True when path lies inside root: it begins with root completed by a separator
// (ASCII case-insensitive, either separator on Windows). False for an empty root.
bool IsInsideRoot(std::string_view path, std::string_view root);

// The name a file gets in the list. The root counts as a folder (a separator is added
// when it lacks one); a path that does not lie inside it keeps its full path, as it
// does for an empty root. The cut always falls right after a separator, so it never
// splits a character.
std::string RelativeName(std::string_view fullPath, std::string_view root);

// Every file of the sources, in walk order: each source in turn; a folder's own files
// first, then each subfolder completely before the next, both in the order of
// WindowsNameLess. Regular files are taken, and
// so are links that lead nowhere (they become rows of unreadable files); special files
// go to skipped, and folders that cannot be listed to unreadable, both in walk order. A
// folder whose identity equals one of its ancestors' (a link leading back up) is not
// entered again. A source that does not exist gives nothing. Folders are listed on up
// to `jobs` threads, so exclude must be safe to call from several at once. With found,
// the files of each folder are added to it as soon as the folder is listed, for whoever
// shows how far the walk has come.
std::vector<SourceFile> CollectSourceFiles(const std::vector<std::string>& sources, const std::string& root,
                                           const SourcePathFilter& exclude = nullptr,
                                           const SkippedFileVisitor& skipped = nullptr, int jobs = 1,
                                           const UnreadableFolderVisitor& unreadable = nullptr,
                                           std::atomic<size_t>* found = nullptr);

}  // namespace tarvelo
