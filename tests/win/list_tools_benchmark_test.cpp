// Not a test: a timing run on demand (disabled otherwise). Loads a 100,000-row XML list
// into the real main window, then times 全部替换, an advanced cleanup with the initial
// settings and a text export, each started by a click in its window, and prints the
// times beside the load's.
#include <windows.h>

#include <cstdio>
#include <string>

#include "win/controls.h"
#include "app/win/main_menu.h"
#include "win/window_classes.h"
#include "common/file_system.h"
#include "app/open_list_command.h"
#include "listfile/xml_list.h"
#include "tests/test_files.h"
#include "tests/win/gui_test_support.h"
#include "tools/win/cleanup_window.h"
#include "tools/win/find_replace_window.h"
#include "app/win/text_export_window.h"

namespace tarvelo::testing {
namespace {

// TARVELO_BENCH_ROWS overrides the row count.
int BenchRows() {
  const wchar_t* rows = _wgetenv(L"TARVELO_BENCH_ROWS");
  return rows ? _wtoi(rows) : 100000;
}

double Time(const std::function<void()>& action) {
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  action();
  QueryPerformanceCounter(&end);
  return Seconds(start, end);
}

// A release tree: every third name has an extension the cleanup removes, every name a
// folder that the replace renames.
std::string WriteBenchList(const TempFolder& folder, int count) {
  EntryList rows;
  rows.Reserve(static_cast<size_t>(count));
  static const char* const kExtensions[] = {".dll", ".log", ".exe", ".tmp", ".pak", ".ini"};
  for (int i = 0; i < count; ++i) {
    std::string name = "bin\\Module" + std::to_string(i % 97) + "\\file_" + std::to_string(i) + kExtensions[i % 6];
    rows.AppendEntry({std::move(name), "0123456789ABCDEF0123456789ABCDEF", int64_t{i} * 7919 % 50000000, "1 KB"});
  }
  std::string path = folder.Path("bench.xml");
  std::optional<std::string> bytes = FormatXmlList(rows);
  EXPECT_TRUE(bytes && WriteFileReplacing(path, *bytes));
  return path;
}

using ListTools = GuiTest;

TEST_F(ListTools, DISABLED_ReplaceAllAndCleanupAgainstTheLoad) {
  const int rows = BenchRows();
  TempFolder folder;
  std::string list = WriteBenchList(folder, rows);
  OpenMain();

  double load = Time([&] { LoadListFile(state, port, list); });
  ASSERT_EQ(state.entries.RowCount(), rows);

  SendMessageW(main, WM_COMMAND, IDM_REPLACE, 0);
  HWND find = FindProgramWindow(WindowId::FindReplace);
  ASSERT_NE(find, nullptr);
  SetWindowTextUtf8(GetDlgItem(find, IDC_REPLACE_TEXT), "module");
  SetWindowTextUtf8(GetDlgItem(find, IDC_REPLACE_WITH), "component");
  double replace = Time([&] { SendMessageW(GetDlgItem(find, IDC_REPLACE_ALL), BM_CLICK, 0, 0); });
  EXPECT_EQ(state.entries.CellText(rows - 1, kColumnFileName).rfind("bin\\component", 0), 0u);
  SendMessageW(find, WM_CLOSE, 0, 0);

  double reload = Time([&] { LoadListFile(state, port, list); });
  SendMessageW(main, WM_COMMAND, IDM_CLEANUP, 0);
  HWND cleanup = FindProgramWindow(WindowId::Cleanup);
  ASSERT_NE(cleanup, nullptr);
  double clean = Time([&] { SendMessageW(GetDlgItem(cleanup, IDC_CLEANUP_START), BM_CLICK, 0, 0); });
  EXPECT_EQ(state.entries.RowCount(), (rows + 1) / 2);  // the odd rows (.log, .tmp, .ini) go

  SendMessageW(cleanup, WM_CLOSE, 0, 0);

  double reloadForExport = Time([&] { LoadListFile(state, port, list); });
  port.OpenWindow(WindowId::TextExport);
  HWND exportWindow = FindProgramWindow(WindowId::TextExport);
  ASSERT_NE(exportWindow, nullptr);
  port.dialogPaths.push_back(folder.Path("bench.txt"));
  double exported = Time([&] { SendMessageW(GetDlgItem(exportWindow, IDC_EXPORT_START), BM_CLICK, 0, 0); });
  EXPECT_GT(ReadBytes(folder.Path("bench.txt")).size(), static_cast<size_t>(rows) * 40);

  std::printf("rows %d: load %.3f s, 全部替换 %.3f s (%.2f x load); reload %.3f s, 高级清理 %.3f s (%.2f x load); "
              "reload %.3f s, 导出文本 %.3f s (%.2f x load)\n",
              rows, load, replace, replace / load, reload, clean, clean / reload, reloadForExport, exported,
              exported / reloadForExport);
}

}  // namespace
}  // namespace tarvelo::testing
