#include <gtest/gtest.h>

#include "scan/row_file_lookup.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

TEST(RowFileLookup, FindsEachComponentAsAWindowsClientOpensIt) {
  testing::TempFolder temp;
  temp.Write("root/Include/Elf.h", "");
  temp.Write("root/bin/\xD1\x84.dll", "");  // ф
  temp.Write("root/a.txt", "");
  const struct {
    const char* row;
    const char* found;
  } cases[] = {
      {"a.txt", "a.txt"},
      {"A.TXT", "a.txt"},
      {"include\\ELF.H", "Include\\Elf.h"},
      {"INCLUDE/elf.h", "Include\\Elf.h"},  // a client reads '/' as '\'
      {"Include/Elf.h", "Include\\Elf.h"},
      {"BIN\\\xD0\xA4.DLL", "bin\\\xD1\x84.dll"},  // Ф
      // From the first component not there the row's own are kept.
      {"INCLUDE\\Sys\\Types.h", "Include\\Sys\\Types.h"},
      {"Gone\\A.TXT", "Gone\\A.TXT"},
      {"a.txt\\x", "a.txt\\x"},  // a file is no folder to look in
  };
  RowFileLookup lookup(temp.Path("root"));
  for (const auto& c : cases) EXPECT_EQ(lookup.FindName(c.row), c.found) << c.row;

  RowFileLookup nowhere(temp.Path("no such root"));
  EXPECT_EQ(nowhere.FindName("Include/ELF.H"), "Include\\ELF.H");
}

#ifndef _WIN32
// Only a file system that keeps letter case apart holds names that fold equal side by
// side: the row's own is taken when it is there, otherwise the first a scan lists.
TEST(RowFileLookup, TakesTheExactNameOrElseTheFirstInScanOrder) {
  testing::TempFolder temp;
  for (const char* name : {"root/inc/elf.H", "root/inc/Elf.h", "root/inc/ELF.h", "root/INC/x.h"}) temp.Write(name, "");
  RowFileLookup lookup(temp.Path("root"));
  EXPECT_EQ(lookup.FindName("inc\\Elf.h"), "inc\\Elf.h");
  EXPECT_EQ(lookup.FindName("inc\\elf.H"), "inc\\elf.H");
  EXPECT_EQ(lookup.FindName("inc\\elf.h"), "inc\\ELF.h");
  EXPECT_EQ(lookup.FindName("Inc\\X.H"), "INC\\x.h");
}
#endif

}  // namespace
}  // namespace tarvelo
