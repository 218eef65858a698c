// The text export window through its controls: opened by saving under a .txt name,
// the worked example written byte for byte, the template read from its box, the
// cancelled dialog, a run that refuses 开始 and the close, and the main window
// disabled for the window's whole life.
#include <windows.h>
#include <commctrl.h>

#include "win/controls.h"
#include "app/win/main_menu.h"
#include "win/window_classes.h"
#include "tests/test_files.h"
#include "tests/win/gui_test_support.h"
#include "app/win/text_export_window.h"

namespace tarvelo::testing {
namespace {

// Each test calls Open first, since window stays null until then. The helpers read the window's
// controls directly, and port stands in for the dialogs and message boxes by handing out queued
// paths and recording what was asked.
class TextExportWindowTest : public GuiTest {
 protected:
  // The way a user gets there: 列表另存为 with a .txt name.
  void Open() {
    // The main window's save command takes the queued .txt name and opens the export window for
    // it. The two rows are those of the worked example, and no path stays queued for the export's
    // own dialog.
    OpenMain();
    FileEntry app{"app.exe", "0123456789ABCDEF0123456789ABCDEF", 1536, "1.50 KB"};
    FileEntry cfg{"data\\cfg.ini", "FEDCBA9876543210FEDCBA9876543210", 20, "20 B"};
    state.entries.AppendEntry(app);
    state.entries.AppendEntry(cfg);
    port.dialogPaths.push_back(folder.Path("chosen.txt"));
    SendMessageW(main, WM_COMMAND, IDM_SAVE_LIST_AS, 0);
    window = FindProgramWindow(WindowId::TextExport);
    ASSERT_NE(window, nullptr);
    // Drops whatever the first dialog recorded, so a count of 1 later means the export asked
    // exactly once.
    port.saveRequests.clear();
  }
  HWND Item(int id) const { return GetDlgItem(window, id); }
  void Click(int id) const { SendMessageW(Item(id), BM_CLICK, 0, 0); }
  int Progress() const { return static_cast<int>(SendMessageW(Item(IDC_EXPORT_PROGRESS), PBM_GETPOS, 0, 0)); }
  std::string Hint() const { return WindowTextUtf8(Item(IDC_EXPORT_HINT)); }

  TempFolder folder;
  HWND window = nullptr;
};

TEST_F(TextExportWindowTest, OpensWithItsLayoutAndDisablesTheMainWindow) {
  Open();
  EXPECT_EQ(WindowTextUtf8(window), "导出文本文档");
  EXPECT_EQ(GetWindow(window, GW_OWNER), main);
  EXPECT_FALSE(IsWindowEnabled(main));
  RECT outer{};
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.right - outer.left, Scaled(430));
  EXPECT_EQ(outer.bottom - outer.top, Scaled(337));
  EXPECT_TRUE(port.saveRequests.empty());  // the first dialog's name is not the export's

  HWND title = GetDlgItem(Item(IDC_EXPORT_HEADER), IDC_EXPORT_TITLE);
  EXPECT_EQ(WindowTextUtf8(title), "导出为文本文档");
  LOGFONTW font{};
  ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(title, WM_GETFONT, 0, 0)), sizeof(font), &font));
  EXPECT_STREQ(font.lfFaceName, L"Microsoft YaHei");
  HDC screen = GetDC(nullptr);
  // A negative height asks for the character height without internal leading: 12 points at 96 dpi
  // give -MulDiv(12, 96, 72) = -16.
  EXPECT_EQ(font.lfHeight, -MulDiv(12, GetDeviceCaps(screen, LOGPIXELSY), 72));
  ReleaseDC(nullptr, screen);

  EXPECT_EQ(WindowTextUtf8(Item(IDC_EXPORT_TEMPLATE)), "[MD5]|[SIZE]|[FILE_NAME]");
  EXPECT_EQ(Hint(), "");
  PBRANGE range{};
  SendMessageW(Item(IDC_EXPORT_PROGRESS), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iLow, 0);
  EXPECT_EQ(range.iHigh, 100);
  EXPECT_EQ(Progress(), 0);
  EXPECT_EQ(WindowTextUtf8(Item(IDC_EXPORT_START)), "开始");
  EXPECT_EQ(WindowTextUtf8(Item(IDC_EXPORT_CANCEL)), "取消");
}

TEST_F(TextExportWindowTest, StartWritesTheWorkedExampleAndCancelCloses) {
  Open();
  std::string path = folder.Path("out.txt");
  port.dialogPaths.push_back(path);
  Click(IDC_EXPORT_START);

  std::string bytes = ReadBytes(path);
  // [SIZE] becomes the plain byte count, 1536, and not the row's text 1.50 KB. Line breaks stand
  // between rows only, none after the last.
  EXPECT_EQ(bytes,
            "0123456789ABCDEF0123456789ABCDEF|1536|app.exe\r\n"
            "FEDCBA9876543210FEDCBA9876543210|20|data\\cfg.ini");
  // The first row is 32 + 1 + 4 + 1 + 7 characters and its line break 2, which makes 47; the
  // second is 32 + 1 + 2 + 1 + 12 = 48.
  EXPECT_EQ(bytes.size(), 95u);
  ASSERT_EQ(port.saveRequests.size(), 1u);
  const SaveDialogRequest& request = port.saveRequests[0];
  EXPECT_EQ(request.owner, WindowId::TextExport);
  EXPECT_EQ(request.title, "保存文件");
  EXPECT_EQ(request.filter, "文本文档|*.txt");
  EXPECT_FALSE(request.defaultName.has_value());
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "保存成功！\r\n" + path);
  EXPECT_EQ(port.messages[0].caption, "提示");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(port.messages[0].owner, WindowId::TextExport);

  // The run leaves the window open and idle, with its last progress and hint.
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_EXPORT_START)));
  EXPECT_EQ(Progress(), 100);
  EXPECT_EQ(Hint(), "data\\cfg.ini");
  EXPECT_FALSE(IsWindowEnabled(main));
  EXPECT_FALSE(state.ListModified());

  Click(IDC_EXPORT_CANCEL);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(TextExportWindowTest, TemplateComesFromTheBoxAndACancelledDialogFails) {
  Open();
  // Tag names match in lower case too, and text outside the tags is copied as it stands.
  SetWindowTextUtf8(Item(IDC_EXPORT_TEMPLATE), "[file_name] = [size]");
  Click(IDC_EXPORT_START);  // the dialog is cancelled
  ASSERT_EQ(port.messages.size(), 1u);
  // With no path queued the port answers as a cancelled dialog does; the message then has no path
  // after its line break.
  EXPECT_EQ(port.messages[0].text, "保存失败！\r\n");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Error);

  std::string path = folder.Path("lower.txt");
  port.dialogPaths.push_back(path);
  // The failed run left the window ready, so the same window and template serve again.
  Click(IDC_EXPORT_START);
  EXPECT_EQ(ReadBytes(path), "app.exe = 1536\r\ndata\\cfg.ini = 20");
}

TEST_F(TextExportWindowTest, RunRefusesASecondStartAndTheClose) {
  Open();
  std::string path = folder.Path("out.txt");
  port.dialogPaths.push_back(path);
  // Queued so that a second start, if one got through, would find a path and show up as a second
  // save request.
  port.dialogPaths.push_back(folder.Path("second.txt"));
  bool startEnabledDuringRun = true;
  // Called from the port's pump while the export is under way, so the clicks arrive in the middle
  // of the run.
  port.duringPump.push_back([&] {
    startEnabledDuringRun = IsWindowEnabled(Item(IDC_EXPORT_START)) != FALSE;
    // Sent straight to the window, since the disabled button would not pass a click on; this tests
    // the window's own refusal.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_EXPORT_START, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Item(IDC_EXPORT_START)));
    Click(IDC_EXPORT_CANCEL);
    SendMessageW(window, WM_CLOSE, 0, 0);
  });
  Click(IDC_EXPORT_START);
  EXPECT_FALSE(startEnabledDuringRun);
  ASSERT_TRUE(IsWindow(window));
  EXPECT_FALSE(IsWindowEnabled(main));
  EXPECT_EQ(port.saveRequests.size(), 1u);
  EXPECT_EQ(ReadBytes(path).size(), 95u);
  EXPECT_EQ(state.RunningJob, Job::None);

  SendMessageW(window, WM_CLOSE, 0, 0);  // idle again: the close box works
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(TextExportWindowTest, EscIsRefusedDuringARunAndClosesAfterIt) {
  Open();
  port.dialogPaths.push_back(folder.Path("out.txt"));
  bool openAfterEsc = false;
  port.duringPump.push_back([&] {
    PressKeyInLoop(Item(IDC_EXPORT_TEMPLATE), VK_ESCAPE);
    // Noted here and checked after the run, because only this moment shows whether Esc was
    // refused.
    openAfterEsc = IsWindow(window) != FALSE;
  });
  Click(IDC_EXPORT_START);
  EXPECT_TRUE(openAfterEsc);
  ASSERT_TRUE(IsWindow(window));
  PressKeyInLoop(Item(IDC_EXPORT_TEMPLATE), VK_ESCAPE);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(TextExportWindowTest, FocusedButtonBecomesTheDefaultButton) {
  Open();
  HWND start = Item(IDC_EXPORT_START);
  HWND cancel = Item(IDC_EXPORT_CANCEL);
  SetFocus(cancel);
  EXPECT_TRUE(SendMessageW(cancel, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  SetFocus(start);
  EXPECT_TRUE(SendMessageW(start, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  // The default mark moves with the focus, so the button left behind must have lost it.
  EXPECT_FALSE(SendMessageW(cancel, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
}

}  // namespace
}  // namespace tarvelo::testing
