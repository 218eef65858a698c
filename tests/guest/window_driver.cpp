// Drives a running Tarvelo.exe from another process, as a user's clicks and drops reach
// it: messages to its windows, found by their classes. Each step prints what the
// windows showed and exits 1 when they did not get there in time.
//   window_driver status TEXT SECONDS    waits for the main window's status text
//   window_driver process FOLDER SECONDS new list, FOLDER dropped on the processing window
//                                        with itself as the root, 开始处理, waits for the end
//   window_driver save PATH SECONDS      另存为 through the save dialog, then OK on 保存成功！
//   window_driver sort SECONDS           clicks the 文件名 header twice, waits for the list to be marked changed
//   window_driver compare PATH SECONDS   比较列表… with PATH chosen in its dialog; prints the window of
//                                        differences' summary and row count, then closes it with Esc
//   window_driver close SECONDS          closes the main window, waits for the program to end
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "app/win/main_menu.h"
#include "app/processing/win/processing_window.h"
#include "app/win/differences_window.h"
#include "win/window_classes.h"

namespace {

using tarvelo::IDC_DIFF_LIST;
using tarvelo::IDC_DIFF_SUMMARY;
using tarvelo::IDC_ROOT_FOLDER;
using tarvelo::IDC_START_PROCESSING;
using tarvelo::IDM_COMPARE_LISTS;
using tarvelo::IDM_NEW_LIST;
using tarvelo::IDM_SAVE_LIST_AS;

struct Search {
  const wchar_t* className;
  DWORD process;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  wchar_t name[64];
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if ((search->process == 0 || process == search->process) && IsWindowVisible(window) &&
      GetClassNameW(window, name, 64) > 0 && wcscmp(name, search->className) == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND TopLevel(const wchar_t* className, DWORD process = 0) {
  Search search{className, process, nullptr};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Polls until done() holds; false after the given seconds.
bool WaitFor(double seconds, const std::function<bool()>& done) {
  ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  while (!done()) {
    if (GetTickCount64() > end) return false;
    Sleep(100);
  }
  return true;
}

std::wstring Text(HWND window) {
  wchar_t text[1024] = {};
  DWORD_PTR copied = 0;
  // Marshalled across processes, unlike the status bar's own SB_GETTEXT.
  if (!SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                           &copied)) {
    return L"";
  }
  return text;
}

void Print(const char* label, const std::wstring& text) {
  char utf8[4096] = {};
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
  std::printf("%s%s\n", label, utf8);
  std::fflush(stdout);
}

int Fail(const char* what, const std::wstring& seen = L"") {
  Print(what, seen);
  return 1;
}

HWND MainWindow() { return TopLevel(tarvelo::kMainWindowClass); }

std::wstring StatusText() {
  HWND main = MainWindow();
  return main ? Text(GetDlgItem(main, tarvelo::kStatusBarId)) : L"";
}

int WaitForStatus(const std::wstring& expected, double seconds) {
  if (!WaitFor(seconds, [&] { return StatusText() == expected; })) {
    return Fail("status: timed out; the status text is: ", StatusText());
  }
  Print("status: ", StatusText());
  return 0;
}

// A drop as the shell delivers one: a DROPFILES block with wide paths, in the memory of
// the process that receives it.
bool DropFolder(HWND target, const std::wstring& folder) {
  std::vector<char> block(sizeof(DROPFILES) + (folder.size() + 2) * sizeof(wchar_t), 0);
  auto* header = reinterpret_cast<DROPFILES*>(block.data());
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(block.data() + sizeof(DROPFILES), folder.c_str(), folder.size() * sizeof(wchar_t));
  DWORD processId = 0;
  GetWindowThreadProcessId(target, &processId);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
  if (!process) return false;
  void* remote = VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  bool written = remote && WriteProcessMemory(process, remote, block.data(), block.size(), nullptr);
  CloseHandle(process);
  return written && PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

int Process(const std::wstring& folder, double seconds) {
  HWND main = MainWindow();
  if (!main) return Fail("process: no main window");
  PostMessageW(main, WM_COMMAND, IDM_NEW_LIST, 0);
  HWND processing = nullptr;
  if (!WaitFor(30, [&] { return (processing = TopLevel(tarvelo::kProcessingWindowClass)) != nullptr; })) {
    return Fail("process: the processing window did not open");
  }
  if (!DropFolder(processing, folder)) return Fail("process: the drop could not be delivered");
  HWND root = GetDlgItem(processing, IDC_ROOT_FOLDER);
  // The drop fills the root box with the folder's parent; the CLI's list is rooted at it.
  if (!WaitFor(30, [&] { return !Text(root).empty(); })) return Fail("process: the drop added no source");
  std::wstring rootText = folder + L"\\";
  SendMessageW(root, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(rootText.c_str()));
  PostMessageW(processing, WM_COMMAND, MAKEWPARAM(IDC_START_PROCESSING, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(processing, IDC_START_PROCESSING)));
  if (!WaitFor(seconds, [&] { return !IsWindow(processing) && StatusText().rfind(L"处理完成", 0) == 0; })) {
    return Fail("process: the run did not end in time; the status text is: ", StatusText());
  }
  Print("process: ", StatusText());
  return 0;
}

int Save(const std::wstring& path, double seconds) {
  HWND main = MainWindow();
  if (!main) return Fail("save: no main window");
  DWORD processId = 0;
  GetWindowThreadProcessId(main, &processId);
  PostMessageW(main, WM_COMMAND, IDM_SAVE_LIST_AS, 0);
  HWND dialog = nullptr;
  if (!WaitFor(30, [&] { return (dialog = TopLevel(L"#32770", processId)) != nullptr; })) {
    return Fail("save: no save dialog");
  }
  // The file name box of the common dialog (cmb13, or edt1 in the older layout).
  HWND name = GetDlgItem(dialog, 0x47c);
  if (!name) name = GetDlgItem(dialog, 0x480);
  if (!name) return Fail("save: the dialog has no file name box");
  SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  // A written list is reported in a message box; its OK ends the save, which clears the
  // status text.
  HWND box = nullptr;
  if (!WaitFor(seconds, [&] {
        box = IsWindow(dialog) ? nullptr : TopLevel(L"#32770", processId);
        return box != nullptr;
      })) {
    return Fail("save: no message box after the dialog; the status text is: ", StatusText());
  }
  std::wstring message = Text(GetDlgItem(box, 0xFFFF));
  Print("save: ", message);
  if (message.rfind(L"保存成功！", 0) != 0) return Fail("save: the message box does not report success");
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
  if (!WaitFor(30, [&] { return !IsWindow(box) && StatusText().empty(); })) {
    return Fail("save: the save did not end after OK; the status text is: ", StatusText());
  }
  return 0;
}

// Two clicks on the 文件名 header item, as the mouse gives them (the header turns each
// into the list's column click): rows a run added are in name order already, so the
// first sorts nothing and the second turns the order round.
int Sort(double seconds) {
  HWND main = MainWindow();
  if (!main) return Fail("sort: no main window");
  HWND list = GetDlgItem(main, tarvelo::kEntryListId);
  auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  if (!header) return Fail("sort: the list has no header");
  const int x = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0)) +
                static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0)) / 2;
  for (int click = 0; click < 2; ++click) {
    PostMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 5));
    PostMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(x, 5));
  }
  if (!WaitFor(seconds, [&] { return Text(main).rfind(L"*", 0) == 0; })) {
    return Fail("sort: the list was not marked changed; the caption is: ", Text(main));
  }
  Print("sort: ", Text(main));
  return 0;
}

int Compare(const std::wstring& path, double seconds) {
  HWND main = MainWindow();
  if (!main) return Fail("compare: no main window");
  DWORD processId = 0;
  GetWindowThreadProcessId(main, &processId);
  PostMessageW(main, WM_COMMAND, IDM_COMPARE_LISTS, 0);
  HWND dialog = nullptr;
  if (!WaitFor(30, [&] { return (dialog = TopLevel(L"#32770", processId)) != nullptr; })) {
    return Fail("compare: no open dialog");
  }
  HWND name = GetDlgItem(dialog, 0x47c);
  if (!name) name = GetDlgItem(dialog, 0x480);
  if (!name) return Fail("compare: the dialog has no file name box");
  SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  HWND window = nullptr;
  if (!WaitFor(seconds, [&] { return (window = TopLevel(tarvelo::kDifferencesWindowClass, processId)) != nullptr; })) {
    HWND box = TopLevel(L"#32770", processId);
    return Fail("compare: no window of differences; a box says: ", box ? Text(GetDlgItem(box, 0xFFFF)) : L"");
  }
  HWND rows = GetDlgItem(window, IDC_DIFF_LIST);
  const auto count = SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0);
  Print("compare: ", Text(GetDlgItem(window, IDC_DIFF_SUMMARY)));
  std::printf("compare: %ld rows\n", static_cast<long>(count));
  std::fflush(stdout);
  // Through the program's message loop, as a key press arrives.
  PostMessageW(rows, WM_KEYDOWN, VK_ESCAPE, 1);
  PostMessageW(rows, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0000001));
  if (!WaitFor(30, [&] { return !IsWindow(window); })) return Fail("compare: Esc left the window open");
  return 0;
}

int Close(double seconds) {
  HWND main = MainWindow();
  if (!main) return Fail("close: no main window");
  PostMessageW(main, WM_CLOSE, 0, 0);
  if (!WaitFor(seconds, [&] { return !IsWindow(main); })) return Fail("close: the main window stayed open");
  std::printf("close: closed\n");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring step = argc > 1 ? argv[1] : L"";
  double seconds = argc > 2 ? _wtof(argv[argc - 1]) : 0;
  if (step == L"status" && argc == 4) return WaitForStatus(argv[2], seconds);
  if (step == L"process" && argc == 4) return Process(argv[2], seconds);
  if (step == L"save" && argc == 4) return Save(argv[2], seconds);
  if (step == L"sort" && argc == 3) return Sort(seconds);
  if (step == L"compare" && argc == 4) return Compare(argv[2], seconds);
  if (step == L"close" && argc == 3) return Close(seconds);
  std::fprintf(stderr, "usage: window_driver status TEXT SECONDS | process FOLDER SECONDS | save PATH SECONDS | "
                       "sort SECONDS | compare PATH SECONDS | close SECONDS\n");
  return 2;
}
