#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/utf8.h"
#include "tests/test_files.h"
#include "update/long_names.h"
#include "update/state_folder.h"

namespace tarvelo {
namespace {

// The short name the file system gave a file or folder of the fixture: under Wine
// `.tarvelo` is `_TAR~KDA` and `longfilename.txt` `LONGFI~1.TXT`, Windows' own differ.
std::string ShortNameOf(const std::string& path) {
  const std::wstring wide = Utf8ToWide(path);
  std::wstring shortPath(MAX_PATH, L'\0');
  const DWORD length = GetShortPathNameW(wide.c_str(), shortPath.data(), MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "";
  shortPath.resize(length);
  return WideToUtf8(shortPath.substr(shortPath.find_last_of(L'\\') + 1));
}

class LongNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp.MakeFolder("client/" + state + "/backup");
    temp.Write("client/longfilename.txt", "v1");
    temp.Write("client/Program Files Long/app.exe", "exe");
    stateShort = ShortNameOf(temp.Path("client/" + state));
    fileShort = ShortNameOf(temp.Path("client/longfilename.txt"));
    folderShort = ShortNameOf(temp.Path("client/Program Files Long"));
    if (fileShort == "longfilename.txt") GTEST_SKIP() << "this volume makes no short names";
    ASSERT_NE(stateShort, "");
    ASSERT_NE(stateShort, state);
    ASSERT_NE(folderShort, "Program Files Long");
  }

  testing::TempFolder temp;
  const std::string state{kStateFolderName};
  std::string stateShort, fileShort, folderShort;
};

TEST_F(LongNamesTest, AShortNameOfAnExistingFileOrFolderIsNotTheRowsOwn) {
  const std::string client = temp.Path("client");
  struct Case {
    std::string relative;
    std::string path;      // the row's path up to the component that is not its own
    std::string longName;  // the name its file holds
  };
  const Case cases[] = {
      {stateShort + "\\planted.txt", stateShort, state},
      {stateShort + "/backup/b0", stateShort, state},
      {fileShort, fileShort, "longfilename.txt"},
      {folderShort + "\\app.exe", folderShort, "Program Files Long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    const LongNameCheck check = NamesItsOwnLongName(client, c.relative);
    EXPECT_FALSE(check.own);
    EXPECT_EQ(check.path, c.path);
    EXPECT_EQ(check.longName, c.longName);
    EXPECT_EQ(check.error, 0);
  }
}

TEST_F(LongNamesTest, LongNamesPassInAnyCaseAndSoDoNamesNotThereYet) {
  const std::string client = temp.Path("client");
  const std::string own[] = {
      "longfilename.txt",
      "LongFileName.TXT",
      "program files long/APP.EXE",
      "Program Files Long\\new\\deeper\\file.dll",  // below the folder, not made yet
      "new.txt",
      "longfilename.txt\\below",                     // nothing lies below a file
      "LONGFI~9.TXT",                                 // a short name no file holds yet
  };
  for (const std::string& relative : own) {
    const LongNameCheck check = NamesItsOwnLongName(client + "\\", relative);
    EXPECT_TRUE(check.own) << relative << ": " << check.path << " is " << check.longName;
    EXPECT_EQ(check.error, 0) << relative;
  }
}

}  // namespace
}  // namespace tarvelo
