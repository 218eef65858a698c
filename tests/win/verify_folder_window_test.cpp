// 校验文件夹… through the real main window: the folder chosen, the report in a window of
// differences, and Esc stopping a verify that runs.
#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <string>

#include "app/win/differences_window.h"
#include "app/win/main_menu.h"
#include "common/utf8.h"
#include "digest/feature_digest.h"
#include "model/size_text.h"
#include "tests/test_files.h"
#include "tests/win/gui_test_support.h"
#include "win/window_classes.h"

namespace tarvelo::testing {
namespace {

using VerifyFolderWindow = GuiTest;

std::string FileName(int i) { return "sub\\f" + std::to_string(i) + ".txt"; }
std::string Bytes(int i) { return "file " + std::to_string(i); }

// files files under a new folder, each with its row in the list.
std::string MakeListedFolder(const TempFolder& temp, AppState& state, int files) {
  for (int i = 0; i < files; ++i) {
    temp.Write("client/sub/f" + std::to_string(i) + ".txt", Bytes(i));
    state.entries.AppendEntry(
        FileEntry{FileName(i), FeatureDigestOfBytes(Bytes(i)), static_cast<int64_t>(Bytes(i).size()),
                  FormatSize(static_cast<int64_t>(Bytes(i).size()))});
  }
  return temp.Path("client");
}

std::string ControlText(HWND control) {
  wchar_t text[1024] = {};
  GetWindowTextW(control, text, 1024);
  return WideToUtf8(text);
}

TEST_F(VerifyFolderWindow, TheMenuVerifiesTheChosenFolderIntoAWindowOfDifferences) {
  TempFolder temp;
  const std::string root = MakeListedFolder(temp, state, 3);
  std::filesystem::remove(PathFromUtf8(temp.Path("client/sub/f1.txt")));
  temp.Write("client/new.txt", "new");
  port.dialogPaths = {root};
  OpenMain();

  SendMessageW(main, WM_COMMAND, IDM_VERIFY_FOLDER, 0);
  HWND window = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (window = FindWindowW(kDifferencesWindowClass, nullptr)) != nullptr; }));
  EXPECT_EQ(port.folderTitles, std::vector<std::string>{"请选择要校验的文件夹"});
  const std::string summary = "校验完成：2 个文件一致，1 个缺失，0 个修改，1 个多余，0 个无法读取，0 个大小写不同。";
  EXPECT_EQ(ControlText(GetDlgItem(window, IDC_DIFF_SUMMARY)), summary);
  EXPECT_EQ(ListCell(GetDlgItem(window, IDC_DIFF_LIST), 0, 1), FileName(1));
  EXPECT_EQ(SendMessageW(GetDlgItem(window, IDC_DIFF_LIST), LVM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(StatusText(), summary);
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(state.RunningJob, Job::None);
}

// The key comes through the window system's queue at a pump in the middle of the
// digests, as a user's press does.
TEST_F(VerifyFolderWindow, EscStopsARunningVerifyWithoutAReport) {
  TempFolder temp;
  const std::string root = MakeListedFolder(temp, state, 400);
  port.dialogPaths = {root};
  OpenMain();
  for (int i = 0; i < 50; ++i) port.duringPump.emplace_back();
  port.duringPump.emplace_back([&] { PostMessageW(List(), WM_KEYDOWN, VK_ESCAPE, 0); });

  SendMessageW(main, WM_COMMAND, IDM_VERIFY_FOLDER, 0);
  EXPECT_TRUE(port.duringPump.empty());
  EXPECT_GT(port.falsePumps, 0);
  PumpPending();
  EXPECT_EQ(FindWindowW(kDifferencesWindowClass, nullptr), nullptr);
  EXPECT_EQ(StatusText(), "校验已取消。");
  EXPECT_EQ(state.RunningJob, Job::None);
  EXPECT_FALSE(state.CancelRequested);

  // Esc stops nothing once no verify runs: the next one reaches its report.
  port.falsePumps = 0;
  port.dialogPaths = {root};
  PostMessageW(List(), WM_KEYDOWN, VK_ESCAPE, 0);
  PumpPending();
  SendMessageW(main, WM_COMMAND, IDM_VERIFY_FOLDER, 0);
  EXPECT_TRUE(PumpUntil([] { return FindWindowW(kDifferencesWindowClass, nullptr) != nullptr; }));
  EXPECT_EQ(port.falsePumps, 0);
}

}  // namespace
}  // namespace tarvelo::testing
