#include "app/win/main_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/compare_lists_command.h"
#include "app/edit_commands.h"
#include "app/entry_list_keys.h"
#include "app/list_commands.h"
#include "app/main_window_events.h"
#include "app/open_list_command.h"
#include "app/save_list_command.h"
#include "app/sort_rows_command.h"
#include "app/verify_folder_command.h"
#include "app/processing/tool_cache.h"
#include "app/signing/make_key_command.h"
#include "app/signing/sign_list_command.h"
#include "win/controls.h"
#include "win/status_parts.h"
#include "win/drop_files.h"
#include "win/window_base.h"
#include "app/win/main_menu.h"
#include "win/window_classes.h"
#include "common/utf8.h"
#include "model/status_texts.h"
#include "companion/export_library_command.h"

namespace tarvelo {
namespace {

constexpr WindowFrame kWindowFrame{.className = kMainWindowClass,
                                   .title = L"Tarvelo",
                                   .style = WS_OVERLAPPEDWINDOW,
                                   .width = 768,
                                   .height = 497,
                                   .origin = POINT{50, 50}};
constexpr UINT kStartUpMessage = WM_APP + 1;
constexpr UINT_PTR kCatchUpTimer = 1;
constexpr UINT kCatchUpDelayMs = 500;

// Messages after which the list control reads or shows its rows.
bool NeedsCurrentRows(UINT message) {
  return (message >= LVM_FIRST && message < LVM_FIRST + 0x100 && message != LVM_SETITEMCOUNT) ||
         message == WM_PAINT || message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_VSCROLL ||
         message == WM_HSCROLL || message == WM_MOUSEWHEEL || message == WM_LBUTTONDOWN ||
         message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN;
}

// Messages after which the status bar reads or shows its text.
bool ShowsStatusText(UINT message) {
  return message == SB_GETTEXTW || message == SB_GETTEXTA || message == SB_GETTEXTLENGTHW ||
         message == SB_GETTEXTLENGTHA || message == WM_GETTEXT || message == WM_GETTEXTLENGTH ||
         message == WM_PAINT;
}

struct ColumnLayout {
  const wchar_t* title;
  int width;
};
constexpr ColumnLayout kColumns[kColumnCount] = {{L"", 20}, {L"文件名", 120}, {L"MD5", 120}, {L"文件大小", 90}};

int ModifierState() {
  int modifiers = 0;
  if (GetKeyState(VK_CONTROL) < 0) modifiers += kModifierCtrl;
  if (GetKeyState(VK_SHIFT) < 0) modifiers += kModifierShift;
  if (GetKeyState(VK_MENU) < 0) modifiers += kModifierAlt;
  return modifiers;
}

class MainWindow : public WindowBase, private EntryListObserver {
 public:
  MainWindow(AppState& state, Win32Port& port, std::optional<std::string> listArgument)
      : state_(state), port_(port), listArgument_(std::move(listArgument)) {}

  // Here rather than on WM_DESTROY: a creation that fails half-way may bring none
  // (Wine sends none), and the rows must not keep watching a deleted window.
  ~MainWindow() override {
    state_.entries.SetObserver(nullptr);
    if (listMenu_) DestroyMenu(listMenu_);
  }

 private:
  static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR self);
  static LRESULT CALLBACK StatusProc(HWND status, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  void OnCreate();
  void OnSize(int width, int height);
  void OnCommand(UINT id);
  LRESULT OnNotify(const NMHDR& header);
  void OnDropFiles(HDROP drop);
  void OnActivate(WORD activation);
  void OnStartUp();
  void OnClose();
  void OnDestroy();
  void OnListKey(WPARAM keyCode);
  void OnListRightButton();

  void OnGetDispInfo(NMLVDISPINFOW& info);
  void OnItemChanged(const NMLISTVIEW& change);
  void OnSelectionRangeChanged(int from, int to, bool selected);
  void OnColumnClick(int column);
  void ShowSortArrow();

  void OnRowCountChanged() override;
  void OnRowChanged(int row) override;
  void OnScrollIntoView(int row) override;
  void OnModifiedChanged(bool modified) override;

  void LetListFallBehind();
  void CatchUpList();
  void ShowListPart();
  void ShowListPartAfterCommand();
  void TakeSelectionFromList(int row, bool selected);
  void ShowSelectionInList(int row, bool selected);

  AppState& state_;
  Win32Port& port_;
  std::optional<std::string> listArgument_;
  HWND list_ = nullptr;
  HWND status_ = nullptr;
  HMENU listMenu_ = nullptr;
  bool activated_ = false;
  // The selection the list control holds, row by row, so a change of the rows only
  // sends the control the rows whose selection differs.
  std::vector<uint8_t> listSelection_;
  bool takingSelection_ = false;
  bool showingSelection_ = false;
  // The list control catches up with the rows (their count, texts, selection and the row
  // to scroll to) at most twice a second, and before anything reads or paints it: each
  // update costs the control far more than a row, and loads, deletions and replacements
  // change the rows once per row.
  bool listBehind_ = false;
  int scrollTarget_ = -1;
  // The rows' total size as the last catch-up added it up, and the status bar's list
  // part as last shown.
  int64_t rowsSize_ = 0;
  std::string listPartText_;
  // The order the header's arrow shows: the rows' own, as EntryList::SortedBy tells it.
  RowOrder shownOrder_;
};

}  // namespace

HWND OpenMainWindow(AppState& state, Win32Port& port, std::optional<std::string> listArgument,
                    int showCommand) {
  HWND hwnd = OpenProgramWindow(std::make_unique<MainWindow>(state, port, std::move(listArgument)), kWindowFrame,
                                nullptr, CreateMainMenuBar(), showCommand);
  if (hwnd) UpdateWindow(hwnd);
  return hwnd;
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: OnCreate(); return 0;
    case WM_SIZE: OnSize(LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_SETFOCUS: SetFocus(list_); return 0;
    case WM_COMMAND: OnCommand(LOWORD(wParam)); return 0;
    case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_INITMENUPOPUP: RefreshEditMenu(reinterpret_cast<HMENU>(wParam), state_); return 0;
    case WM_ACTIVATE: OnActivate(LOWORD(wParam)); break;
    case WM_TIMER:
      if (wParam == kCatchUpTimer) CatchUpList();
      if (wParam == kStatusTextTimer) port_.ShowPendingStatusText();
      return 0;
    case kStartUpMessage: OnStartUp(); return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    default: break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void MainWindow::OnCreate() {
  list_ = CreateControl(hwnd_, {WC_LISTVIEWW, "",
                                WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 15, 65, 725, 350,
                                kEntryListId, WS_EX_CLIENTEDGE});
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
               LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (int column = 0; column < kColumnCount; ++column) {
    LVCOLUMNW info{};
    info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    info.fmt = LVCFMT_LEFT;
    info.cx = kColumns[column].width;
    info.pszText = const_cast<wchar_t*>(kColumns[column].title);
    SendMessageW(list_, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&info));
  }
  SetWindowSubclass(list_, ListProc, 0, reinterpret_cast<DWORD_PTR>(this));

  status_ = CreateStatusBar(hwnd_, kStatusBarId);
  SetWindowSubclass(status_, StatusProc, 0, reinterpret_cast<DWORD_PTR>(this));

  listMenu_ = CreateEntryListMenu();
  DragAcceptFiles(hwnd_, TRUE);
  state_.entries.SetObserver(this);
  CatchUpList();
}

void MainWindow::OnSize(int width, int height) {
  SendMessageW(status_, WM_SIZE, 0, 0);
  FitStatusParts(status_);
  listPartText_.clear();  // the path may fit otherwise now
  if (!listBehind_) ShowListPart();
  RECT statusRect{};
  GetWindowRect(status_, &statusRect);
  int listHeight = std::max(0, height - static_cast<int>(statusRect.bottom - statusRect.top));
  MoveWindow(list_, 0, 0, width, listHeight, TRUE);
}

void MainWindow::OnCommand(UINT id) {
  switch (id) {
    case IDM_NEW_LIST: NewListCommand(state_, port_); break;
    case IDM_OPEN_LIST: OpenListCommand(state_, port_); break;
    case IDM_COMPARE_LISTS: CompareListsCommand(state_, port_); break;
    case IDM_VERIFY_FOLDER: VerifyFolderCommand(state_, port_, DefaultDigestJobs(), ToolCacheFolder()); break;
    case IDM_SAVE_LIST: SaveListCommand(state_, port_); break;
    case IDM_SAVE_LIST_AS: SaveListAsCommand(state_, port_); break;
    case IDM_SIGN_LIST: SignListCommand(state_, port_); break;
    case IDM_MAKE_KEY: MakeKeyCommand(state_, port_); break;
    case IDM_CLOSE_LIST: CloseListCommand(state_, port_); break;
    case IDM_EXPORT_LIBRARY: ExportLibraryCommand(state_, port_); break;
    case IDM_LIBRARY_HELP: OpenLibraryHelpCommand(port_); break;
    case IDM_EXIT: PostMessageW(hwnd_, WM_CLOSE, 0, 0); break;
    case IDM_DELETE_SELECTED: DeleteSelectedRowsCommand(state_, port_); break;
    case IDM_CLEANUP: OpenCleanupCommand(state_, port_); break;
    case IDM_FIND: OpenFindCommand(state_, port_); break;
    case IDM_REPLACE: OpenReplaceCommand(state_, port_); break;
    case IDM_AUTO_FIT: port_.AutoFitColumns(); break;
    case IDM_FIND_NEXT: FindNextCommand(state_, port_); break;
    case IDM_SELECT_ALL: SelectAllRowsCommand(state_, port_); break;
    case IDM_UNDO: UndoCommand(state_, port_); break;
    case IDM_REDO: RedoCommand(state_, port_); break;
    default: break;
  }
  ShowListPartAfterCommand();
}

LRESULT MainWindow::OnNotify(const NMHDR& header) {
  if (header.hwndFrom != list_) return 0;
  switch (header.code) {
    case LVN_GETDISPINFOW:
      OnGetDispInfo(*reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
      break;
    case LVN_ITEMCHANGED: OnItemChanged(*reinterpret_cast<const NMLISTVIEW*>(&header)); break;
    case LVN_COLUMNCLICK: OnColumnClick(reinterpret_cast<const NMLISTVIEW*>(&header)->iSubItem); break;
    case LVN_ODSTATECHANGED: {
      const auto& change = *reinterpret_cast<const NMLVODSTATECHANGE*>(&header);
      if ((change.uOldState ^ change.uNewState) & LVIS_SELECTED) {
        OnSelectionRangeChanged(change.iFrom, change.iTo, (change.uNewState & LVIS_SELECTED) != 0);
      }
      break;
    }
    default: break;
  }
  return 0;
}

void MainWindow::OnDropFiles(HDROP drop) {
  std::vector<std::string> paths = DroppedPaths(drop);
  DragFinish(drop);
  HandleMainWindowDrop(state_, port_, paths);
  ShowListPartAfterCommand();
}

void MainWindow::OnActivate(WORD activation) {
  if (activation == WA_INACTIVE || activated_) return;
  activated_ = true;
  // Posted, so the window finishes its activation and paints before the list loads.
  PostMessageW(hwnd_, kStartUpMessage, 0, 0);
}

void MainWindow::OnStartUp() {
  if (listArgument_) LoadListFile(state_, port_, *listArgument_);
  ShowListPartAfterCommand();
}

void MainWindow::OnClose() {
  // A loop of a command may be running below this handler: the window then stays until
  // that loop has seen the closing pump and returned.
  if (port_.IsClosing()) {
    if (!port_.InsideLoop()) DestroyWindow(hwnd_);
    return;
  }
  if (!MayCloseMainWindow(state_, port_)) return;
  port_.BeginClosing();
  if (port_.InsideLoop()) {
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  } else {
    DestroyWindow(hwnd_);
  }
}

void MainWindow::OnDestroy() {
  port_.BeginClosing();
  KillTimer(hwnd_, kCatchUpTimer);
  RemoveWindowSubclass(list_, ListProc, 0);
  RemoveWindowSubclass(status_, StatusProc, 0);
}

LRESULT CALLBACK MainWindow::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR self) {
  auto* window = reinterpret_cast<MainWindow*>(self);
  if (window->listBehind_ && NeedsCurrentRows(message)) window->CatchUpList();
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      window->OnListKey(wParam);
      if (!IsWindow(list)) return 0;
      window->ShowListPartAfterCommand();
      break;  // the list's own key handling runs as well
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      // Not passed on: a right click must never change the selection.
      window->OnListRightButton();
      return 0;
    default: break;
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::StatusProc(HWND status, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR self) {
  if (ShowsStatusText(message)) reinterpret_cast<MainWindow*>(self)->port_.ShowPendingStatusText();
  return DefSubclassProc(status, message, wParam, lParam);
}

void MainWindow::OnListKey(WPARAM keyCode) {
  HandleEntryListKey(state_, port_, static_cast<int>(keyCode), ModifierState());
}

void MainWindow::OnListRightButton() {
  POINT cursor{};
  GetCursorPos(&cursor);
  TrackPopupMenu(listMenu_, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, hwnd_, nullptr);
}

void MainWindow::OnGetDispInfo(NMLVDISPINFOW& info) {
  PutCellText(info.item, state_.entries.CellText(info.item.iItem, info.item.iSubItem));
}

void MainWindow::OnItemChanged(const NMLISTVIEW& change) {
  if (!(change.uChanged & LVIF_STATE) || !((change.uOldState ^ change.uNewState) & LVIS_SELECTED)) return;
  bool selected = (change.uNewState & LVIS_SELECTED) != 0;
  if (change.iItem == -1) {
    OnSelectionRangeChanged(0, state_.entries.RowCount() - 1, selected);
  } else {
    OnSelectionRangeChanged(change.iItem, change.iItem, selected);
  }
}

void MainWindow::OnSelectionRangeChanged(int from, int to, bool selected) {
  if (showingSelection_) return;  // our own change of the control coming back
  for (int row = std::max(0, from); row <= to && row < state_.entries.RowCount(); ++row) {
    TakeSelectionFromList(row, selected);
  }
}

void MainWindow::OnColumnClick(int column) {
  if (column == kColumnBlank) return;
  SortRowsCommand(state_, port_, column, SortsDescending(state_, column));
  CatchUpList();  // at once: the click asked for nothing but the new order
}

void MainWindow::ShowSortArrow() {
  const RowOrder order = state_.entries.SortedBy();
  if (order == shownOrder_) return;
  shownOrder_ = order;
  HWND header = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
  for (int column = 0; column < kColumnCount; ++column) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(header, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item));
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (column == order.column && column != kColumnBlank) item.fmt |= order.descending ? HDF_SORTDOWN : HDF_SORTUP;
    SendMessageW(header, HDM_SETITEMW, column, reinterpret_cast<LPARAM>(&item));
  }
}

void MainWindow::TakeSelectionFromList(int row, bool selected) {
  listSelection_[static_cast<size_t>(row)] = selected ? 1 : 0;
  takingSelection_ = true;
  if (selected) {
    state_.entries.SelectRow(row);
  } else {
    state_.entries.DeselectRow(row);
  }
  takingSelection_ = false;
}

// Row -1: every row, in one message.
void MainWindow::ShowSelectionInList(int row, bool selected) {
  if (row < 0) {
    std::fill(listSelection_.begin(), listSelection_.end(), selected ? 1 : 0);
  } else {
    listSelection_[static_cast<size_t>(row)] = selected ? 1 : 0;
  }
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED;
  item.state = selected ? LVIS_SELECTED : 0;
  showingSelection_ = true;
  SendMessageW(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  showingSelection_ = false;
}

void MainWindow::OnRowCountChanged() { LetListFallBehind(); }

void MainWindow::OnRowChanged(int) {
  if (!takingSelection_) LetListFallBehind();  // a change the control made itself is in it already
}

void MainWindow::OnScrollIntoView(int row) {
  scrollTarget_ = row;
  LetListFallBehind();
}

void MainWindow::OnModifiedChanged(bool modified) {
  // The mark editors put before a title whose document has unsaved changes.
  SetWindowTextW(hwnd_, modified ? L"*Tarvelo" : kWindowFrame.title);
}

void MainWindow::LetListFallBehind() {
  if (listBehind_) return;
  listBehind_ = true;
  SetTimer(hwnd_, kCatchUpTimer, kCatchUpDelayMs, nullptr);
}

void MainWindow::CatchUpList() {
  KillTimer(hwnd_, kCatchUpTimer);
  listBehind_ = false;  // first: the messages below pass the list's own handler
  const int rows = state_.entries.RowCount();
  if (static_cast<size_t>(rows) != listSelection_.size()) {
    SendMessageW(list_, LVM_SETITEMCOUNT, rows, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    listSelection_.resize(static_cast<size_t>(rows), 0);
  }
  // Rows may have been deleted and moved up since the last update, so the control's
  // selection can be out of step with them: send only the rows that differ, with the
  // control's drawing off, or each row would invalidate its place on screen on its own.
  // (Drawing on again shows the window, so a hidden list is left as it is.) When every
  // row is selected, as after 全选, one message selects them all: row by row the control
  // took a minute and more for a million rows under Wine. The pass that finds the rows
  // that differ also adds up the rows' total size: no total of its own has to be kept
  // right through every change.
  const std::vector<FileEntry>& entries = state_.entries.Rows();
  int64_t rowsSize = 0;
  int selectedRows = 0;
  int firstChange = rows;
  for (int row = 0; row < rows; ++row) {
    const FileEntry& entry = entries[static_cast<size_t>(row)];
    rowsSize = AddRowSize(rowsSize, entry.Size);
    if (entry.selected) ++selectedRows;
    if (firstChange == rows && entry.selected != (listSelection_[static_cast<size_t>(row)] != 0)) firstChange = row;
  }
  const bool drawingOff = firstChange < rows && IsWindowVisible(list_);
  if (drawingOff) SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  if (firstChange < rows && selectedRows == rows) {
    ShowSelectionInList(-1, true);
  } else {
    for (int row = firstChange; row < rows; ++row) {
      bool selected = entries[static_cast<size_t>(row)].selected;
      if (selected != (listSelection_[static_cast<size_t>(row)] != 0)) ShowSelectionInList(row, selected);
    }
  }
  if (drawingOff) SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  // Only the rows in view are painted, however many there are.
  InvalidateRect(list_, nullptr, FALSE);
  if (scrollTarget_ >= 0 && scrollTarget_ < rows) SendMessageW(list_, LVM_ENSUREVISIBLE, scrollTarget_, FALSE);
  scrollTarget_ = -1;
  rowsSize_ = rowsSize;
  ShowListPart();
  ShowSortArrow();
}

// Told from the rows the list control holds, so the part never runs ahead of the list.
void MainWindow::ShowListPart() {
  std::string text = FormatListSummary(state_.CurrentListPath, static_cast<int>(listSelection_.size()), rowsSize_);
  if (text == listPartText_) return;
  listPartText_ = std::move(text);
  SetStatusPartText(status_, kListStatusPart, FitPathToStatusBar(status_, Utf8ToWide(listPartText_)));
}

// A load gives the list its file after its last row, which the list may have caught up
// with already; nothing tells of the file otherwise.
void MainWindow::ShowListPartAfterCommand() {
  if (!destroyed_ && !listBehind_) ShowListPart();
}

}  // namespace tarvelo
