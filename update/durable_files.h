// The file-system calls an updater makes to an install folder, each one durable where the
// system lets it (what they report done survives a power cut) and each one kept inside
// the folder: no folder below the install folder is passed through when it is a link
// or a reparse point (symlink, junction, mount point), so a link planted in the folder
// or its state folder never carries a write, a rename or a removal outside it. The last
// component of a path is never followed either: a rename or removal acts on a link
// itself, and a file is only ever created anew. Every path handed to them lies below
// the folder set with ContainChangesIn. Each returns 0 when done, else the system's
// code (errno, or GetLastError() on Windows); kLinkOnTheWay when a folder on the way is
// a link. Implemented in durable_files_posix.cpp (every folder opened from the install
// folder's own handle, so a link swapped in after a check is still never followed) and
// durable_files_win.cpp (each folder on the way checked for a reparse point just before
// the call).
#pragma once

#include <cstddef>
#include <string>

namespace tarvelo {

#ifdef _WIN32
inline constexpr int kLinkOnTheWay = 4395;  // ERROR_REPARSE_POINT_ENCOUNTERED
#else
inline constexpr int kLinkOnTheWay = 40;  // ELOOP
#endif

// The install folder every later call stays inside; a path outside it is refused.
void ContainChangesIn(const std::string& installFolder);

// The first folder on the way to path (below the install folder, path's own last
// component left out) that is a link or reparse point, as a full path; empty when
// there is none or the way ends at a name that does not exist yet.
std::string LinkOnTheWay(const std::string& path);
// Whether path itself is a link or reparse point.
bool IsLink(const std::string& path);

// Creates a folder whose parent exists; 0 also when a folder (not a link) is there.
int MakeFolder(const std::string& path);
int RemoveEmptyFolder(const std::string& path);
int UnlinkFile(const std::string& path);
// A rename within one volume, replacing a file (or link) that had the new name.
int RenameReplacing(const std::string& from, const std::string& to);

// Makes the entries of a folder (names made, renamed or removed in it) durable. POSIX
// needs this for a rename to survive a power cut; Windows keeps names with the rename
// (MOVEFILE_WRITE_THROUGH), so there it does nothing.
int FlushFolder(const std::string& path);

// Gives `to` the permission bits of `from` (POSIX), so that a replaced program stays
// executable; never setuid, setgid or sticky, and nothing from a link. Windows files
// take their access from the folder, so there it does nothing.
void CopyPermissions(const std::string& from, const std::string& to);

// Lets a file be removed: Windows refuses to delete a read-only one. POSIX: nothing.
void MakeRemovable(const std::string& path);

// A file written from nothing (or after what it holds), in pieces, then flushed to the disk before it is closed.
class NewFile {
 public:
  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile();

  // Creates the file anew: one of that name (or a link) is removed first, so no other
  // file is ever written through the name.
  int Create(const std::string& path);
  // Opens an existing file to write after its last byte (a download resumed): only a
  // plain file with no other name (no link, no second hard link).
  int Append(const std::string& path);
  int Write(const void* bytes, size_t length);
  // Flushes and closes; 0 when everything written is on the disk.
  int Finish();

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace tarvelo
