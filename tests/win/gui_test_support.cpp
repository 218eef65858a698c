/*
 * Lets tests work the real windows from the thread that owns them. ScriptedPort records what the
 * program asks and takes its replies from queues, while GuiTest opens the main window, reads its
 * controls through window messages and destroys what is left afterwards. Input is built by hand,
 * as key messages or a drop block, and the pump helpers deliver what was posted. A modal dialog
 * blocks its caller, so WhenDialogShows has to be called before the dialog opens; its timer then
 * acts from inside the dialog's loop.
 */
#include "tests/win/gui_test_support.h"

#include <shellapi.h>
#include <shlobj.h>

#include <chrono>
#include <cstring>
#include <initializer_list>

#include "app/win/main_window.h"
#include "win/window_base.h"
#include "win/window_classes.h"
#include "common/utf8.h"

namespace tarvelo::testing {

// Each call uses up one entry of duringPump. With {empty, f} queued, the first pump passes as
// usual, the second runs f and pumps at once, and the third finds the queue empty.
bool ScriptedPort::Pump() {
  ++pumpCount;
  bool acted = false;
  if (!duringPump.empty()) {
    auto action = std::move(duringPump.front());
    // Popped before it runs, so an action that pumps again or queues more does not meet itself at
    // the front.
    duringPump.pop_front();
    if (action) {
      action();
      acted = true;
    }
  }
  // What the script did arrives in time for this very pump, however soon after the
  // last one it comes, so a test knows which pump sees it.
  bool going = acted ? PumpNow() : Win32Port::Pump();
  if (!going) ++falsePumps;
  return going;
}

void ScriptedPort::ShowMessage(WindowId owner, std::string_view text, std::string_view caption,
                               MessageIcon icon) {
  // Recorded before the real box opens, so code running while the box is up already finds the
  // entry.
  messages.push_back({owner, std::string(text), std::string(caption), icon, false, false, {}});
  if (realMessageBoxes) Win32Port::ShowMessage(owner, text, caption, icon);
}

bool ScriptedPort::AskYesNo(WindowId owner, std::string_view text, std::string_view caption, MessageIcon icon,
                            bool focusNo) {
  messages.push_back({owner, std::string(text), std::string(caption), icon, true, focusNo, {}});
  if (realMessageBoxes) return Win32Port::AskYesNo(owner, text, caption, icon, focusNo);
  if (answers.empty()) return false;
  bool answer = answers.front();
  answers.pop_front();
  return answer;
}

// The save, open and folder dialogs draw on the same dialogPaths queue, so paths must be queued in
// the order the dialogs come up. A queued empty string gives the same result as an empty queue,
// which lets a script cancel one dialog and answer the next.
std::string ScriptedPort::ShowSaveFileDialog(const SaveDialogRequest& request) {
  saveRequests.push_back(request);
  if (dialogPaths.empty()) return {};
  std::string path = dialogPaths.front();
  dialogPaths.pop_front();
  return path;
}

std::string ScriptedPort::ShowOpenFileDialog(const OpenDialogRequest& request) {
  openRequests.push_back(request);
  if (dialogPaths.empty()) return {};
  std::string path = dialogPaths.front();
  dialogPaths.pop_front();
  return path;
}

std::string ScriptedPort::ShowFolderDialog(WindowId, std::string_view title) {
  folderTitles.emplace_back(title);
  if (dialogPaths.empty()) return {};
  std::string path = dialogPaths.front();
  dialogPaths.pop_front();
  return path;
}

namespace {

BOOL CALLBACK DestroyOne(HWND hwnd, LPARAM) {
  DestroyWindow(hwnd);
  return TRUE;
}

}  // namespace

ScopedCreationFailure::ScopedCreationFailure(const wchar_t* className) { FailWindowCreationForTesting(className); }

// Passes null, not the name set before, so the end of a nested scope does not bring the outer one
// back.
ScopedCreationFailure::~ScopedCreationFailure() { FailWindowCreationForTesting(nullptr); }

void GuiTest::TearDown() {
  // Owned windows go with the main window; anything left over goes here.
  if (main && IsWindow(main)) DestroyWindow(main);
  // Also drains a WM_QUIT if one was posted, which would otherwise wait in the thread's queue for
  // the next test.
  EnumThreadWindows(GetCurrentThreadId(), DestroyOne, 0);
  PumpPending();
}

void GuiTest::OpenMain(std::optional<std::string> listArgument) {
  main = OpenMainWindow(state, port, std::move(listArgument), SW_SHOW);
  ASSERT_NE(main, nullptr);
  SetForegroundWindow(main);
  // Loading the list argument hangs on activation, so the messages run here before the test looks
  // at the window.
  PumpPending();
}

void GuiTest::AddRows(int count) {
  for (int i = 0; i < count; ++i) {
    FileEntry entry;
    // Numbering restarts at row0 on each call, so a second call repeats names.
    entry.FileName = "row" + std::to_string(i);
    entry.MD5 = "D41D8CD98F00B204E9800998ECF8427E";
    entry.SizeText = "0 B";
    state.entries.AppendEntry(std::move(entry));
  }
}

HWND GuiTest::List() const { return GetDlgItem(main, kEntryListId); }

std::string GuiTest::StatusText() const {
  HWND status = GetDlgItem(main, kStatusBarId);
  wchar_t text[1024] = {};
  SendMessageW(status, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
  return WideToUtf8(text);
}

int GuiTest::ListRowCount() const { return static_cast<int>(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0)); }

std::string GuiTest::ListCell(HWND list, int row, int column) const {
  wchar_t text[1024] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 1024;
  SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return WideToUtf8(text);
}

std::vector<int> GuiTest::ListSelection(HWND list) const {
  std::vector<int> rows;
  // The search starts after the given row, so -1 begins at row 0 and each hit is the next start.
  // With rows 1 and 3 selected it goes -1, 1, 3, then -1 ends the loop.
  for (int row = -1; (row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, row, LVNI_SELECTED))) >= 0;) {
    rows.push_back(row);
  }
  return rows;
}

void GuiTest::SelectInList(HWND list, int row, bool selected) const {
  LVITEMW item{};
  // The mask limits the change to the selection bit; the focused row stays as it was.
  item.stateMask = LVIS_SELECTED;
  item.state = selected ? LVIS_SELECTED : 0;
  SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

std::vector<std::string> GuiTest::FileNames() const {
  std::vector<std::string> names;
  for (const FileEntry& entry : state.entries.Rows()) names.push_back(entry.FileName);
  return names;
}

void PumpPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// done() is checked before the first pump and once more for the result, so it must bear being
// called repeatedly.
bool PumpUntil(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    PumpPending();
    Sleep(5);
  }
  return done();
}

// Paths are null-terminated and a further null ends the list: {"a", "b"} becomes a, 0, b, 0, 0,
// five wide characters behind the header. Nothing here frees the block; DragFinish is what
// releases an HDROP.
HDROP MakeDrop(const std::vector<std::string>& paths) {
  std::wstring names;
  for (const std::string& path : paths) {
    names += Utf8ToWide(path);
    names += L'\0';
  }
  names += L'\0';
  size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GHND, bytes);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

// Sent messages do not change what GetKeyState reports, so the modifiers are written into the
// thread's key table first and cleared afterwards, or they would seem held in later calls. The
// bits combine: 3 is Ctrl+Shift.
void PressKey(HWND window, WPARAM keyCode, int modifiers) {
  BYTE keys[256] = {};
  if (modifiers & 1) keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
  if (modifiers & 2) keys[VK_SHIFT] = keys[VK_LSHIFT] = 0x80;
  if (modifiers & 4) keys[VK_MENU] = keys[VK_LMENU] = 0x80;
  SetKeyboardState(keys);
  UINT down = (modifiers & 4) ? WM_SYSKEYDOWN : WM_KEYDOWN;
  UINT up = (modifiers & 4) ? WM_SYSKEYUP : WM_KEYUP;
  SendMessageW(window, down, keyCode, 1);
  SendMessageW(window, up, keyCode, static_cast<LPARAM>(0xC0000001));
  BYTE none[256] = {};
  SetKeyboardState(none);
}

void PressKeyInLoop(HWND target, WPARAM keyCode) {
  for (UINT message : {WM_KEYDOWN, WM_KEYUP}) {
    MSG msg{};
    msg.hwnd = target;
    msg.message = message;
    msg.wParam = keyCode;
    msg.lParam = message == WM_KEYDOWN ? 1 : static_cast<LPARAM>(0xC0000001);
    // A key the dialog routing took must not be dispatched a second time.
    if (RouteDialogKeys(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // TranslateMessage posts its WM_CHAR, which is delivered here.
  PumpPending();
}

int ColumnWidth(HWND list, int column) {
  return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
}

MessageBoxSeen ReadMessageBox(HWND box) {
  wchar_t buffer[1024] = {};
  MessageBoxSeen seen;
  GetWindowTextW(box, buffer, 1024);
  seen.caption = WideToUtf8(buffer);
  GetDlgItemTextW(box, 0xFFFF, buffer, 1024);  // a message box's text control
  seen.text = WideToUtf8(buffer);
  seen.owner = GetWindow(box, GW_OWNER);
  return seen;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

int TextWidth(HWND list, const std::wstring& text) {
  HDC dc = GetDC(list);
  // A fresh DC carries the default font, so the list's own is selected for measuring and the old
  // one put back before release.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  return size.cx;
}

namespace {

// A single slot: a second WhenDialogShows replaces an action that has not run yet.
std::function<void(HWND)> pendingDialogAction;

BOOL CALLBACK FindDialog(HWND hwnd, LPARAM found) {
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  if (wcscmp(name, L"#32770") == 0 && IsWindowVisible(hwnd)) {
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK DialogTimer(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog || !pendingDialogAction) return;
  // The timer and the slot are cleared before the action runs, since the action may open another
  // dialog or register the next action.
  KillTimer(nullptr, id);
  auto action = std::move(pendingDialogAction);
  pendingDialogAction = nullptr;
  action(dialog);
}

}  // namespace

// Whatever the action captures by reference must live until the dialog has shown. With no window
// the system picks the timer's id, which DialogTimer receives and uses to stop it.
void WhenDialogShows(std::function<void(HWND dialog)> action) {
  pendingDialogAction = std::move(action);
  SetTimer(nullptr, 0, 30, DialogTimer);
}

}  // namespace tarvelo::testing
