// The main window's status bar beside the commands' own text: the list part (the file the
// next save writes, the rows and their total size) after every kind of change, the
// parts' widths, and the progress part while a processing run hashes.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "app/processing/processing_run.h"
#include "app/processing/win/processing_window.h"
#include "app/win/main_menu.h"
#include "common/file_system.h"
#include "common/utf8.h"
#include "tests/test_files.h"
#include "tests/win/gui_test_support.h"
#include "tools/win/cleanup_window.h"
#include "tools/win/find_replace_window.h"
#include "win/controls.h"
#include "win/status_parts.h"
#include "win/window_classes.h"

namespace tarvelo::testing {
namespace {

class StatusPartsTest : public GuiTest {
 protected:
  HWND Status() const { return GetDlgItem(main, kStatusBarId); }
  int PartCount() const { return static_cast<int>(SendMessageW(Status(), SB_GETPARTS, 0, 0)); }
  std::string PartText(int part) const {
    wchar_t text[1024] = {};
    SendMessageW(Status(), SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text));
    return WideToUtf8(text);
  }
  // As it reads once the list has caught up with the rows, as it has when it is painted.
  std::string ListPart() const {
    ListRowCount();
    return PartText(kListStatusPart);
  }
  RECT PartRect(int part) const {
    RECT rect{};
    SendMessageW(Status(), SB_GETRECT, part, reinterpret_cast<LPARAM>(&rect));
    return rect;
  }
  void Command(UINT id) const { SendMessageW(main, WM_COMMAND, id, 0); }
  void Click(HWND window, int id) const { SendMessageW(GetDlgItem(window, id), BM_CLICK, 0, 0); }
};

std::string XmlList(const std::vector<std::pair<std::string, int64_t>>& rows) {
  std::string text = "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<UpdateList>";
  for (const auto& [name, size] : rows) {
    text += "\r\n\t<Param FileName=\"" + name + "\" MD5=\"D41D8CD98F00B204E9800998ECF8427E\" Size=\"" +
            std::to_string(size) + "\"/>";
  }
  return text + "\r\n</UpdateList>";
}

TEST_F(StatusPartsTest, TheListPartTellsTheTruthAfterEveryKindOfChange) {
  TempFolder folder;
  const std::string listPath = folder.Write(
      "lists/UpdateList.xml",
      XmlList({{"bin\\a.exe", 1024}, {"logs\\b.log", 2048}, {"logs\\c.log", 4096}, {"bin\\d.dll", 8192}}));
  const std::string savedPath = folder.Path("lists/saved.xml");
  folder.Write("pub/new.exe", std::string(1536, 'x'));
  folder.Write("pub/sub/new.dat", std::string(512, 'y'));
  OpenMain();
  port.SetStatusText("shown by a command");

  const struct {
    const char* what;
    std::function<void()> act;
    std::string part;
  } steps[] = {
      {"a new window", [] {}, "未保存的新列表 · 0 行 · 0 B"},
      {"a load",
       [&] {
         port.dialogPaths = {listPath};
         Command(IDM_OPEN_LIST);
       },
       listPath + " · 4 行 · 15.00 KB"},
      {"a delete",
       [&] {
         SelectInList(List(), 3);
         Command(IDM_DELETE_SELECTED);
       },
       listPath + " · 3 行 · 7.00 KB"},
      {"a replace",
       [&] {
         Command(IDM_REPLACE);
         HWND find = FindProgramWindow(WindowId::FindReplace);
         SetWindowTextUtf8(GetDlgItem(find, IDC_REPLACE_TEXT), "bin");
         SetWindowTextUtf8(GetDlgItem(find, IDC_REPLACE_WITH), "program");
         Click(find, IDC_REPLACE_ALL);
         DestroyWindow(find);
       },
       listPath + " · 3 行 · 7.00 KB"},
      {"a cleanup",
       [&] {
         Command(IDM_CLEANUP);
         HWND cleanup = FindProgramWindow(WindowId::Cleanup);
         Click(cleanup, IDC_CLEANUP_START);
         Click(cleanup, IDC_CLEANUP_CANCEL);
       },
       listPath + " · 1 行 · 1.00 KB"},
      {"an undo", [&] { PressKey(List(), 'Z', 1); }, listPath + " · 3 行 · 7.00 KB"},
      {"a redo", [&] { Command(IDM_REDO); }, listPath + " · 1 行 · 1.00 KB"},
      // Saving never gives the list a file: the next save still writes the one it was read from.
      {"a save as",
       [&] {
         port.dialogPaths = {savedPath};
         Command(IDM_SAVE_LIST_AS);
       },
       listPath + " · 1 行 · 1.00 KB"},
      // 新建 empties the rows and keeps the file as well.
      {"a new list", [&] { Command(IDM_NEW_LIST); }, listPath + " · 0 行 · 0 B"},
      {"a run",
       [&] {
         HWND processing = FindProgramWindow(WindowId::Processing);
         SendMessageW(processing, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({folder.Path("pub")})), 0);
         Click(processing, IDC_START_PROCESSING);
       },
       listPath + " · 2 行 · 2.00 KB"},
      {"a close list", [&] { Command(IDM_CLOSE_LIST); }, "未保存的新列表 · 0 行 · 0 B"},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(ListPart(), step.part) << "after " << step.what;
    EXPECT_EQ(PartCount(), 2) << "after " << step.what;
  }
  EXPECT_TRUE(PathExists(savedPath));
  EXPECT_EQ(FileNames(), std::vector<std::string>{});
  // The first part and the bar's own text are still the commands' alone.
  EXPECT_EQ(StatusText(), "处理完成，列表共有2条数据。");
  EXPECT_EQ(WindowTextUtf8(Status()), "处理完成，列表共有2条数据。");
}

// The list part is as wide as its text while the commands' text keeps two fifths of the
// bar; past that the path's folders give way to an ellipsis, its file name and the
// counts stay.
TEST_F(StatusPartsTest, TheListPartHasTheRoomItsTextNeedsWhileTheFirstPartKeepsTwoFifths) {
  OpenMain();
  state.CurrentListPath = "C:\\一个很长的文件夹名字\\another rather long folder name\\UpdateListData.xml";
  AddRows(3);
  const std::string whole = state.CurrentListPath + " · 3 行 · 0 B";
  const SIZE sizes[] = {{1600, 600}, {768, 497}, {420, 300}, {160, 120}};
  for (SIZE size : sizes) {
    SetWindowPos(main, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    const std::string part = ListPart();
    RECT client{};
    GetClientRect(Status(), &client);
    const RECT first = PartRect(kCommandStatusPart);
    const RECT list = PartRect(kListStatusPart);
    EXPECT_EQ(list.right, client.right) << size.cx;
    EXPECT_LE(first.right, list.left) << size.cx;
    EXPECT_GE(first.right - first.left + 1, client.right * 2 / 5) << size.cx;
    const int needed = TextWidth(Status(), Utf8ToWide(whole));
    if (client.right * 3 / 5 > needed + 2 * GetSystemMetrics(SM_CXVSCROLL)) {
      EXPECT_EQ(part, whole) << size.cx;
      EXPECT_GE(list.right - list.left, needed) << size.cx;
    } else if (client.right * 3 / 5 < needed) {
      EXPECT_NE(part.find("…"), std::string::npos) << part;
      EXPECT_EQ(part.substr(part.size() - std::string("\\UpdateListData.xml · 3 行 · 0 B").size()),
                "\\UpdateListData.xml · 3 行 · 0 B")
          << size.cx;
    }
  }
}

// The figures as the progress part shows them: done/total files, then the bytes.
struct Figures {
  int64_t done = -1;
  int64_t total = -1;
  std::string bytesDone;
  std::string bytesTotal;
  std::string timeLeft;
};

Figures ReadFigures(const std::string& text) {
  static const std::regex pattern("^(\\d+)/(\\d+) 个文件 · ([^/]+)/(.+) · (剩余.*)$");
  std::smatch match;
  Figures figures;
  if (!std::regex_match(text, match, pattern)) return figures;
  figures.done = std::stoll(match[1]);
  figures.total = std::stoll(match[2]);
  figures.bytesDone = match[3];
  figures.bytesTotal = match[4];
  figures.timeLeft = match[5];
  return figures;
}

// A figure of the hashing, not one of the walk before it or the empty part before any.
bool IsHashingFigure(const std::string& text) { return !text.empty() && text.rfind("正在统计文件", 0) != 0; }

TEST_F(StatusPartsTest, ARunThroughTheWindowShowsItsTotalsFromTheFirstFigureAndClearsThemAtTheEnd) {
  TempFolder folder;
  for (int i = 0; i < 40; ++i) folder.Write("pub/f" + std::to_string(i) + ".bin", std::string(1024, 'x'));
  OpenMain();
  state.PendingSources = {folder.Path("pub")};
  port.OpenWindow(WindowId::Processing);
  HWND processing = FindProgramWindow(WindowId::Processing);
  ASSERT_NE(processing, nullptr);
  // The first figure after the walk's own (which a walk this small may not take long
  // enough to tell).
  std::string first;
  int partsAtFirst = 0;
  for (int i = 0; i < 200; ++i) {
    port.duringPump.push_back([&] {
      const std::string text = PartText(kProgressStatusPart);
      if (!first.empty() || !IsHashingFigure(text)) return;
      first = text;
      partsAtFirst = PartCount();
    });
  }
  Click(processing, IDC_START_PROCESSING);
  port.duringPump.clear();
  EXPECT_EQ(partsAtFirst, 3);
  EXPECT_EQ(first, "0/40 个文件 · 0 B/40.00 KB · 剩余时间估算中");
  EXPECT_EQ(PartCount(), 2) << "the progress part goes with the run";
  EXPECT_EQ(PartText(kProgressStatusPart), "");
  EXPECT_EQ(StatusText(), "处理完成，列表共有40条数据。");
  EXPECT_EQ(ListPart(), "未保存的新列表 · 40 行 · 40.00 KB");
}

// Hashed on the window's own thread, between blocks and sets of files: each pump before
// the first row waits past the progress interval, so a figure between first and last
// is told and read from the bar while the run goes.
TEST_F(StatusPartsTest, ARunShowsFiguresBetweenItsFirstAndItsLastWhileItHashes) {
  const struct {
    const char* tree;
    int files;
    int64_t bytes;
    const char* bytesTotal;
  } cases[] = {
      {"many small files", 64, 2048, "128.00 KB"},
      {"one file of three blocks", 1, 3 * 1048576, "3.00 MB"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    for (int i = 0; i < c.files; ++i) {
      folder.WriteRepeated("pub/f" + std::to_string(i) + ".bin", 'x', static_cast<uint64_t>(c.bytes));
    }
    if (!main) OpenMain();
    state.entries.DeleteAllRows();
    std::vector<std::string> seen;
    port.duringPump.clear();
    for (int i = 0; i < 400; ++i) {
      port.duringPump.push_back([&] {
        if (state.entries.RowCount() > 0) return;
        const std::string text = PartText(kProgressStatusPart);
        if (!IsHashingFigure(text)) return;
        seen.push_back(text);
        Sleep(120);
      });
    }
    ProcessSources(state, port, {folder.Path("pub")}, folder.Path(), /*jobs=*/0);
    ASSERT_EQ(state.entries.RowCount(), c.files) << c.tree;
    bool between = false;
    for (const std::string& text : seen) {
      const Figures figures = ReadFigures(text);
      ASSERT_EQ(figures.total, c.files) << c.tree << ": " << text;
      EXPECT_EQ(figures.bytesTotal, c.bytesTotal) << c.tree;
      if (figures.bytesDone != "0 B" && figures.bytesDone != c.bytesTotal) {
        between = true;
        EXPECT_LT(figures.done, figures.total) << text;
        EXPECT_EQ(figures.timeLeft.find("估算"), std::string::npos) << "a rate is known: " << text;
      }
    }
    EXPECT_TRUE(between) << c.tree << ": " << seen.size() << " figures read";
    EXPECT_EQ(PartCount(), 2) << c.tree;
  }
}

}  // namespace
}  // namespace tarvelo::testing
