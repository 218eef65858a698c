// The file-system calls an updater needs beyond common/file_system.h, each one durable
// where the system lets it: what they report done survives a power cut. Implemented in
// durable_files_posix.cpp and durable_files_win.cpp.
#pragma once

#include <cstddef>
#include <string>

namespace tarvelo {

// Creates a folder whose parent exists; true when it exists afterwards.
bool MakeFolder(const std::string& path);
bool RemoveEmptyFolder(const std::string& path);

// Makes the entries of a folder (names made, renamed or removed in it) durable. POSIX
// needs this for a rename to survive a power cut; Windows keeps names with the rename
// (MOVEFILE_WRITE_THROUGH), so there it does nothing.
bool FlushFolder(const std::string& path);

// Gives `to` the permission bits of `from`, so that a replaced program stays executable
// (POSIX). Windows files take their access from the folder, so there it does nothing.
void CopyPermissions(const std::string& from, const std::string& to);

// A file written from nothing (or after what it holds), in pieces, then flushed to the disk before it is closed.
class NewFile {
 public:
  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile();

  // Creates the file, replacing one of that name. The system's code on failure, else 0.
  int Create(const std::string& path);
  // Opens an existing file to write after its last byte (a download resumed).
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
