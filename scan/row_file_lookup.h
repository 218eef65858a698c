// Finding a list row's file under a folder the way a Windows client opens it. Its file
// system matches names as WindowsNameKey folds them, so a row `include\ELF.H` opens
// `include\elf.h` there; a Linux folder must be searched for it, and on Windows only
// the folder's listing says under which name the file was found.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarvelo {

class RowFileLookup {
 public:
  explicit RowFileLookup(std::string root) : root_(std::move(root)) {}

  // The name, '\'-separated, of the file a row names: component by component, the
  // entry of that name in its folder, or else the one whose name folds equal to it.
  // Where a folder holds several of those (which only a file system that keeps letter
  // case apart can), the first in WindowsNameLess order is taken, as a scan lists it
  // first. From a component that no entry matches, or in a folder that cannot be
  // listed, the row's own components are kept, and opening the path tells the rest.
  // Each folder is listed once per lookup object.
  std::string FindName(std::string_view rowName);

 private:
  // A folder's entries: their names one after another, and each one's place by the hash
  // of its WindowsNameKey, in order of the hash. A folder of a release holds thousands,
  // and a table of strings per name would take several times what the names do.
  struct FolderNames {
    std::string names;
    std::vector<uint32_t> ends;                         // of each name in names
    std::vector<std::pair<size_t, uint32_t>> byKeyHash;  // the hash, the entry
    std::string_view Name(uint32_t entry) const;
  };
  // nullptr when the folder cannot be listed.
  const FolderNames* Folder(const std::string& relativeName);

  std::string root_;
  std::unordered_map<std::string, std::optional<FolderNames>> folders_;
};

}  // namespace tarvelo
