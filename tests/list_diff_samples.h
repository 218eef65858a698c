// Two releases of a list for the tests of 比较列表…: a file kept, one removed, one whose
// content changed (its name in another case), one moved and one added.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/entry_list.h"
#include "model/size_text.h"

namespace tarvelo::testing {

inline FileEntry DiffSampleRow(std::string name, std::string md5, int64_t size) {
  return FileEntry{std::move(name), std::move(md5), size, FormatSize(size)};
}

inline const std::vector<FileEntry> kOlderRelease = {
    DiffSampleRow("keep.txt", "0CC175B9C0F1B6A831C399E269772661", 1),
    DiffSampleRow("gone.txt", "92EB5FFEE6AE2FEC3AD71C777531578F", 2),
    DiffSampleRow("bin\\changed.dll", "4A8A08F09D37B73795649038408B5F33", 3),
    DiffSampleRow("old\\name.bin", "8277E0910D750195B448797616E091AD", 7),
};

inline const std::vector<FileEntry> kNewerRelease = {
    DiffSampleRow("keep.txt", "0CC175B9C0F1B6A831C399E269772661", 1),
    DiffSampleRow("BIN\\changed.dll", "E1671797C52E15F763380B45E841EC32", 5),
    DiffSampleRow("new\\name.bin", "8277E0910D750195B448797616E091AD", 7),
    DiffSampleRow("added.exe", "F5302386464F953ED581EDAC03556E55", 2048),
};

inline EntryList EntryListOf(const std::vector<FileEntry>& rows) {
  EntryList list;
  for (const FileEntry& row : rows) list.AppendEntry(row);
  return list;
}

}  // namespace tarvelo::testing
