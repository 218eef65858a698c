/*
 * Runs IsSafeListName over two tables, names it must refuse and names it must take, and prints the
 * name a failed check was on. Many accepted names are close neighbours of refused ones, so a rule
 * drawn too widely fails in the second table.
 */
#include <gtest/gtest.h>

#include "common/safe_list_name.h"

namespace tarvelo {
namespace {

TEST(SafeListName, RefusesEveryWayOutOfTheFolder) {
  // One bad component is enough, wherever it stands. "sub\\Nul.tar.gz" fails because the part
  // before its first dot is a device name in any case.
  const char* unsafe[] = {
      "",
      "..\\outside.txt",
      "sub\\..\\..\\outside.txt",
      "..",
      ".\\a.txt",
      "sub/../a.txt",
      "\\etc\\hostname",
      "/etc/hostname",
      "\\\\server\\share\\a.txt",
      "\\\\?\\C:\\a.txt",
      "C:\\Windows\\win.ini",
      "C:a.txt",
      "a.txt:hidden",
      "sub\\\\a.txt",
      "sub\\",
      "CON",
      "con.txt",
      "sub\\Nul.tar.gz",
      "aux",
      "PRN.log",
      "COM1",
      "lpt9.dat",
      "NUL .txt",
      "CONIN$",
      "CONOUT$",
      "sub\\conout$.log",
      "com\xC2\xB9",
      "a.",
      "sub.\\a.txt",
      "a ",
      "name\twith tab",
      "new\nline",
      "del\x7F",
      // Characters no Windows client takes in a file name.
      "a<b",
      "a>b",
      "a\"b",
      "a|b",
      "what?.txt",
      "sub\\*.dll",
  };
  for (const char* name : unsafe) EXPECT_FALSE(IsSafeListName(name)) << name;
}

TEST(SafeListName, TakesOrdinaryNames) {
  // "CONSOLE.txt" only begins like a device, and "COM10" and "LPT0" lie outside the digits 1 to 9.
  const char* safe[] = {
      "a.txt",
      "bin\\x.dll",
      "bin/x.dll",
      "资源\\界面\\皮肤.pak",
      "..a",
      "a..b.txt",
      ".hidden",
      " leading space.txt",
      "CONSOLE.txt",
      "COM10",
      "LPT0",
      "com",
      "auxiliary\\nul-free.txt",
      "a b\\c d.txt",
  };
  for (const char* name : safe) EXPECT_TRUE(IsSafeListName(name)) << name;
}

}  // namespace
}  // namespace tarvelo
