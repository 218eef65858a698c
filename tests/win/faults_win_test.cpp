// Faults only Windows produces: a file another handle holds without sharing, during a
// scan and as the target of a save.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "model/app_state.h"
#include "common/file_system.h"
#include "common/text.h"
#include "common/utf8.h"
#include "listfile/json_list.h"
#include "app/save_list_command.h"
#include "listfile/xml_list.h"
#include "app/processing/processing_run.h"
#include "tests/exclusive_hold_win.h"
#include "tests/fake_ui_port.h"
#include "tests/test_files.h"
#include "tests/unsaved_edit.h"

namespace tarvelo {
namespace {

using testing::ExclusiveHold;
using testing::FakeUiPort;
using testing::TempFolder;

// Holds a real file in a temporary folder exclusively, then runs the scan or the save against it
// and reads the outcome from the AppState and the messages a FakeUiPort recorded. Both tests
// assert held() before the call, because without the hold neither outcome would say anything about
// locking. The scan has to carry on past the file it cannot read and report it once at the end.
// The save has to report its failure, leave the old bytes in place and keep the list marked as
// modified.
TEST(WindowsFaults, ALockedFileGetsItsRowWithAnEmptyDigestAndSizeZero) {
  TempFolder temp;
  temp.Write("pub/a.txt", "abc");
  // With 5000 bytes on disk, the size 0 expected below cannot be the file's real size.
  const std::string locked = temp.Write("pub/b.bin", std::string(5000, 'b'));
  temp.Write("pub/c.txt", "abc");
  ExclusiveHold hold(locked);
  ASSERT_TRUE(hold.held());
  AppState state;
  FakeUiPort port;
  const std::string pub = temp.Path("pub");
  ProcessSources(state, port, {pub}, GetParentFolder(pub, '\\'));
  ASSERT_EQ(state.entries.RowCount(), 3);
  // The locked file sits between two readable ones, so the digests of rows 0 and 2 show that the
  // scan worked both before and after it.
  const FileEntry& row = state.entries.Rows()[1];
  EXPECT_EQ(row.FileName, "pub\\b.bin");
  EXPECT_EQ(row.MD5, "");
  EXPECT_EQ(row.Size, 0);
  EXPECT_EQ(row.SizeText, "0 B");
  EXPECT_EQ(state.entries.Rows()[0].MD5, "EC0405C5AEF93E771CD80E0DB180B88B");
  EXPECT_EQ(state.entries.Rows()[2].MD5, "EC0405C5AEF93E771CD80E0DB180B88B");
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "有1个文件无法读取，列表中它们的MD5为空、大小为0：\r\npub\\b.bin");
}

TEST(WindowsFaults, SavingOverALockedListFailsAndKeepsIt) {
  TempFolder temp;
  EntryList old;
  old.AppendEntry({"old.txt", "EC0405C5AEF93E771CD80E0DB180B88B", 3, "3 B"});
  const std::map<std::string, std::string> lists = {{"list.xml", *FormatXmlList(old)},
                                                    {"list.json", *FormatJsonList(old)},
                                                    {"list.csv", "\"old.txt\",\"EC0405C5AEF93E771CD80E0DB180B88B\",\"3\"\r\n"}};
  for (const auto& [name, bytes] : lists) {
    const std::string path = temp.Write(name, bytes);
    AppState state;
    state.entries.AppendEntry({"new.txt", "", 0, "0 B"});
    testing::MakeUnsavedEdit(state);
    state.CurrentListPath = path;
    FakeUiPort port;
    {
      // The inner block ends the hold before ReadBytes opens the same path; a hold still alive
      // would refuse that read too.
      ExclusiveHold hold(path);
      ASSERT_TRUE(hold.held()) << name;
      SaveListCommand(state, port);
    }
    ASSERT_EQ(port.messages.size(), 1u) << name;
    EXPECT_EQ(port.messages[0].text, "保存失败！\r\n" + path) << name;
    EXPECT_EQ(port.messages[0].icon, MessageIcon::Error) << name;
    EXPECT_TRUE(state.ListModified()) << name;
    EXPECT_EQ(testing::ReadBytes(path), bytes) << name;
  }
  // Nothing but the three lists is left in the folder: no temporary file survives.
  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(ListDirectory(temp.Path(), entries));
  EXPECT_EQ(entries.size(), 3u);
}

}  // namespace
}  // namespace tarvelo
