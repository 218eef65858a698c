/*
 * Shows the window in which files and folders are gathered for a processing run. Drops, both
 * pickers and the sources pending at opening go through AddSourcesAndFit, which fills the model
 * and mirrors each new row in the list view. Model and view must keep the same row order, since
 * deletion uses one index for both. Adding and deleting pump messages, so the window can be
 * destroyed in the middle of either; destroyed_ is tested before its controls are touched again.
 */
#include "app/processing/win/processing_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <memory>

#include "win/auto_fit_columns.h"
#include "win/controls.h"
#include "win/drop_files.h"
#include "win/window_base.h"
#include "win/window_classes.h"
#include "common/utf8.h"
#include "app/processing/source_list.h"
#include "app/processing/win/source_pickers.h"

namespace tarvelo {
namespace {

constexpr WindowFrame kWindowFrame = DialogFrame(kProcessingWindowClass, L"文件处理", 500, 365);

class ProcessingWindow : public WindowBase {
 public:
  ProcessingWindow(AppState& state, UiPort& port) : state_(state), port_(port) {}

  // AddSources pumps after each row, and a close handled there destroys the controls. Both the
  // callback and the final fit therefore test destroyed_ first.
  void AddSourcesAndFit(const std::vector<std::string>& paths) {
    AddSources(sources_, port_, paths, [this](int row) {
      if (!destroyed_) ShowAddedRow(row);
    });
    if (!destroyed_) AutoFitColumns(list_);
  }

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE: OnCreate(); return 0;
      case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
      case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
      case WM_CLOSE: Close(); return 0;
      default: break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

  void OnCreate() {
    CreateControl(hwnd_, {L"BUTTON", "设置根目录", BS_GROUPBOX, 15, 15, 465, 50, -1});
    root_ = CreateControl(hwnd_, {L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, 25, 35, 445, 20, IDC_ROOT_FOLDER,
                                  WS_EX_CLIENTEDGE});
    CreateControl(hwnd_, {L"BUTTON", "即将导入以下文件或文件夹", BS_GROUPBOX, 15, 70, 465, 205, -1});
    list_ = CreateControl(hwnd_, {WC_LISTVIEWW, "", WS_TABSTOP | LVS_REPORT, 25, 90, 445, 150, IDC_SOURCE_LIST,
                                  WS_EX_CLIENTEDGE});
    // The first argument is the mask of styles to change and the second their new values, so other
    // extended styles stay as they are.
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    const wchar_t* titles[] = {L"", L"类型", L"路径"};
    const int widths[] = {20, 50, 50};
    for (int column = 0; column < 3; ++column) {
      LVCOLUMNW info{};
      info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      info.fmt = LVCFMT_LEFT;
      info.cx = widths[column];
      // The cast is sound because inserting a column only reads the title.
      info.pszText = const_cast<wchar_t*>(titles[column]);
      SendMessageW(list_, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&info));
    }
    CreateControl(hwnd_, {L"BUTTON", "添加文件", kButtonStyle, 25, 245, 70, 20, IDC_ADD_FILES});
    CreateControl(hwnd_, {L"BUTTON", "添加文件夹", kButtonStyle, 105, 245, 85, 20, IDC_ADD_FOLDER});
    CreateControl(hwnd_, {L"BUTTON", "删除", kButtonStyle, 340, 245, 60, 20, IDC_DELETE_SOURCES});
    CreateControl(hwnd_, {L"BUTTON", "清空", kButtonStyle, 410, 245, 60, 20, IDC_CLEAR_SOURCES});
    CreateControl(hwnd_, {L"STATIC", "", SS_ETCHEDHORZ, 15, 285, 465, 2, -1});
    CreateControl(hwnd_, {L"BUTTON", "开始处理", kButtonStyle, 305, 300, 80, 25, IDC_START_PROCESSING});
    CreateControl(hwnd_, {L"BUTTON", "取消", kButtonStyle, 400, 300, 80, 25, IDC_CANCEL_PROCESSING});
    DragAcceptFiles(hwnd_, TRUE);
  }

  void OnCommand(UINT id, WORD notifyCode) {
    // Other notifications, such as those the edit box sends while the user types, stop here. Esc
    // passes, because its IDCANCEL arrives with code 0, the value of BN_CLICKED.
    if (notifyCode != BN_CLICKED) return;
    switch (id) {
      case IDC_ADD_FILES: OnAddFiles(); break;
      case IDC_ADD_FOLDER: OnAddFolder(); break;
      case IDC_DELETE_SOURCES: OnDeleteSources(); break;
      case IDC_CLEAR_SOURCES: OnClearSources(); break;
      case IDC_START_PROCESSING: OnStart(); break;
      case IDC_CANCEL_PROCESSING:
      case IDCANCEL: Close(); break;  // Esc
      default: break;
    }
  }

  void OnDropFiles(HDROP drop) {
    std::vector<std::string> paths = DroppedPaths(drop);
    // The paths have been copied out by now, so the drop handle can be released before adding
    // starts to pump.
    DragFinish(drop);
    AddSourcesAndFit(paths);
  }

  void OnAddFiles() {
    std::vector<std::string> paths = ChooseSourceFiles(hwnd_);
    if (!paths.empty()) AddSourcesAndFit(paths);
  }

  void OnAddFolder() {
    std::string folder = ChooseSourceFolder(GetActiveWindow());
    if (!folder.empty()) AddSourcesAndFit({folder});
  }

  void OnDeleteSources() {
    std::vector<int> selected;
    // The search begins after the given index, so -1 includes row 0; the loop ends when the
    // message returns -1.
    for (int row = -1; (row = static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, row, LVNI_SELECTED))) >= 0;) {
      selected.push_back(row);
    }
    // Going from the last row to the first keeps the remaining indexes valid: with rows 1 and 3
    // selected, deleting 3 first leaves 1 in place, whereas deleting 1 first would turn 3 into 2.
    for (auto row = selected.rbegin(); row != selected.rend(); ++row) {
      // Events handled by the pump below can shorten the model, for example through 清空, so an
      // index past its end is skipped.
      if (*row >= static_cast<int>(sources_.rows.size())) continue;
      sources_.rows.erase(sources_.rows.begin() + *row);
      SendMessageW(list_, LVM_DELETEITEM, *row, 0);
      if (!port_.Pump() || destroyed_) return;
    }
  }

  void OnClearSources() {
    sources_.rows.clear();
    SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
  }

  void OnStart() {
    // The user may have edited the root box since the last source was added, so its text replaces
    // the proposed root.
    sources_.rootText = WindowTextUtf8(root_);
    // StartProcessing calls the closure only after copying the paths and the root, since Close may
    // destroy this window. Nothing here may touch members after the call.
    StartProcessing(state_, port_, sources_, [this] { Close(); });
  }

  // Inserts the row with its blank first column, then sets type and path as subitems 1 and 2. The
  // row must already be in sources_, at the same index the list view will give it.
  void ShowAddedRow(int row) {
    const SourceRow& source = sources_.rows[static_cast<size_t>(row)];
    // The wide strings are named locals because item points into them until the messages have been
    // sent.
    std::wstring type = Utf8ToWide(source.type);
    std::wstring path = Utf8ToWide(source.path);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    item.iSubItem = 1;
    item.pszText = type.data();
    SendMessageW(list_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    item.iSubItem = 2;
    item.pszText = path.data();
    SendMessageW(list_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    // AddSources has already set rootText to the proposal for this path, so the box follows the
    // source added last.
    SetWindowTextUtf8(root_, sources_.rootText);
  }

  AppState& state_;
  UiPort& port_;
  SourceList sources_;
  HWND root_ = nullptr;
  HWND list_ = nullptr;
};

}  // namespace

HWND OpenProcessingWindow(HWND mainWindow, AppState& state, UiPort& port) {
  auto object = std::make_unique<ProcessingWindow>(state, port);
  // Taken before ownership moves into OpenProgramWindow; the pointer is used only if a window was
  // made.
  ProcessingWindow* window = object.get();
  HWND hwnd = OpenProgramWindow(std::move(object), kWindowFrame, mainWindow);
  if (!hwnd) return nullptr;
  window->Guarded([&] { window->AddSourcesAndFit(state.PendingSources); });
  // Adding the pending sources pumps messages, so the window may be gone by now; the caller then
  // gets nullptr instead of a dead handle.
  return IsWindow(hwnd) ? hwnd : nullptr;
}

}  // namespace tarvelo
