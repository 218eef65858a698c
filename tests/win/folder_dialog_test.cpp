// The folder chooser shown for real through the port: its title, its owner disabled while
// it shows, a path typed into its path box, and cancel.
#include <windows.h>

#include "common/utf8.h"
#include "tests/test_files.h"
#include "tests/win/folder_dialog_answer.h"
#include "tests/win/gui_test_support.h"

namespace tarvelo::testing {
namespace {

class FolderDialogTest : public GuiTest {};

TEST_F(FolderDialogTest, ThePortShowsItOverItsOwnerAndReturnsTheTypedFolder) {
  TempFolder folder;
  const std::string app = folder.MakeFolder("trees/v2/app");
  struct Case {
    std::string typed;
    bool confirm;
    std::string chosen;
  };
  const Case cases[] = {
      {app, true, app},
      {app + "\\", true, app},
      {app, false, ""},
  };
  OpenMain();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + (c.confirm ? " confirmed" : " cancelled"));
    FolderDialogSeen seen;
    AnswerFolderDialog(seen, Utf8ToWide(c.typed), c.confirm);

    // The port's own dialog, not the scripted answer the commands' tests take.
    std::string chosen = port.Win32Port::ShowFolderDialog(WindowId::Main, "选择发布文件夹");

    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.pathBox);
    EXPECT_EQ(seen.title, "选择发布文件夹");
    EXPECT_EQ(seen.owner, main);
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(chosen, c.chosen);
  }
}

}  // namespace
}  // namespace tarvelo::testing
