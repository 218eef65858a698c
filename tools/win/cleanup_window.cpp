#include "tools/win/cleanup_window.h"

#include <commctrl.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "common/text.h"
#include "common/work_report.h"
#include "tools/cleanup.h"
#include "win/controls.h"
#include "win/window_base.h"
#include "win/window_classes.h"

namespace tarvelo {
namespace {

constexpr WindowFrame kWindowFrame = DialogFrame(kCleanupWindowClass, L"高级清理", 380, 206);
constexpr DWORD kEditStyle = WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kDropDownStyle = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
// The height given to a drop-down list is that of its open list; the closed field
// takes its height from the font.
constexpr int kDropDownHeight = 120;
// The options frame's controls are placed relative to the frame.
constexpr int kFrameLeft = 15;
constexpr int kFrameTop = 10;

// The window is the report of its runs: the bar and its percent show the rows visited
// while a run has a total.
class CleanupWindow : public WindowBase, public WorkReport {
 public:
  CleanupWindow(AppState& state, UiPort& port) : state_(state), port_(port) {}

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE: OnCreate(); return 0;
      case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
      case WM_CLOSE: OnClose(); return 0;
      default: break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

  HWND InFrame(const ControlLayout& layout) {
    ControlLayout placed = layout;
    placed.x += kFrameLeft;
    placed.y += kFrameTop;
    return CreateControl(hwnd_, placed);
  }

  void OnCreate() {
    CreateControl(hwnd_, {L"BUTTON", "", BS_GROUPBOX, kFrameLeft, kFrameTop, 345, 115, -1});
    // The two radio buttons form one group, up to the size box.
    InFrame({L"BUTTON", "删除指定扩展名", WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 15, 20, 115, 20,
             IDC_CLEANUP_DELETE_MODE});
    InFrame({L"EDIT", CleanupSettings{}.deleteList, kEditStyle, 130, 20, 205, 20, IDC_CLEANUP_DELETE_LIST,
             WS_EX_CLIENTEDGE});
    InFrame({L"BUTTON", "保留指定扩展名", BS_AUTORADIOBUTTON, 15, 50, 115, 20, IDC_CLEANUP_KEEP_MODE});
    InFrame({L"EDIT", CleanupSettings{}.keepList, kEditStyle, 130, 50, 205, 20, IDC_CLEANUP_KEEP_LIST,
             WS_EX_CLIENTEDGE});
    InFrame({L"BUTTON", "删除文件体积", WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 15, 80, 110, 20,
             IDC_CLEANUP_SIZE_FILTER});
    HWND comparison =
        InFrame({WC_COMBOBOXW, "", kDropDownStyle, 130, 80, 55, kDropDownHeight, IDC_CLEANUP_COMPARISON});
    AddItems(comparison, {L"大于", L"小于", L"等于"}, CleanupSettings{}.comparison);
    InFrame({L"EDIT", CleanupSettings{}.amountText, kEditStyle, 190, 80, 40, 20, IDC_CLEANUP_AMOUNT,
             WS_EX_CLIENTEDGE});
    HWND unit = InFrame({WC_COMBOBOXW, "", kDropDownStyle, 235, 80, 55, kDropDownHeight, IDC_CLEANUP_UNIT});
    AddItems(unit, {L"B", L"KB", L"MB", L"GB"}, CleanupSettings{}.unit);
    InFrame({L"STATIC", "的文件", 0, 295, 80, 40, 20, -1});

    progress_ = CreateControl(hwnd_, {PROGRESS_CLASSW, "", 0, 15, 145, 150, 15, IDC_CLEANUP_PROGRESS});
    SendMessageW(progress_, PBM_SETRANGE32, 0, kProgressBarMaximum);
    percent_ = CreateControl(hwnd_, {L"STATIC", "", 0, 170, 145, 35, 15, IDC_CLEANUP_PERCENT});
    ShowProgress(false);
    start_ = CreateControl(hwnd_, {L"BUTTON", "开始", kButtonStyle, 210, 140, 65, 25, IDC_CLEANUP_START});
    CreateControl(hwnd_, {L"BUTTON", "取消", kButtonStyle, 295, 140, 65, 25, IDC_CLEANUP_CANCEL});

    CheckDlgButton(hwnd_, IDC_CLEANUP_DELETE_MODE, BST_CHECKED);
    OnSizeFilterClicked();
    OnDeleteModeClicked();
    OnKeepModeClicked();
  }

  static void AddItems(HWND list, std::initializer_list<const wchar_t*> items, int selected) {
    for (const wchar_t* item : items) SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessageW(list, CB_SETCURSEL, selected, 0);
  }

  void OnCommand(UINT id, WORD notifyCode) {
    // A run reads the size filter for every row as the controls stand then.
    if ((id == IDC_CLEANUP_AMOUNT && notifyCode == EN_CHANGE) ||
        ((id == IDC_CLEANUP_COMPARISON || id == IDC_CLEANUP_UNIT) && notifyCode == CBN_SELCHANGE)) {
      ReadSizeFilter();
    }
    if (notifyCode != BN_CLICKED) return;
    switch (id) {
      case IDC_CLEANUP_DELETE_MODE: OnDeleteModeClicked(); break;
      case IDC_CLEANUP_KEEP_MODE: OnKeepModeClicked(); break;
      case IDC_CLEANUP_SIZE_FILTER: OnSizeFilterClicked(); break;
      case IDC_CLEANUP_START: OnStart(); break;
      case IDC_CLEANUP_CANCEL:
      case IDCANCEL: OnClose(); break;  // Esc
      default: break;
    }
  }

  void OnSizeFilterClicked() {
    bool on = IsDlgButtonChecked(hwnd_, IDC_CLEANUP_SIZE_FILTER) == BST_CHECKED;
    for (int id : {IDC_CLEANUP_COMPARISON, IDC_CLEANUP_AMOUNT, IDC_CLEANUP_UNIT}) EnableWindow(Item(id), on);
    ReadSizeFilter();
  }

  void OnDeleteModeClicked() {
    if (IsDlgButtonChecked(hwnd_, IDC_CLEANUP_DELETE_MODE) != BST_CHECKED) return;
    EnableWindow(Item(IDC_CLEANUP_DELETE_LIST), TRUE);
    EnableWindow(Item(IDC_CLEANUP_KEEP_LIST), FALSE);
  }

  void OnKeepModeClicked() {
    if (IsDlgButtonChecked(hwnd_, IDC_CLEANUP_KEEP_MODE) != BST_CHECKED) return;
    EnableWindow(Item(IDC_CLEANUP_KEEP_LIST), TRUE);
    EnableWindow(Item(IDC_CLEANUP_DELETE_LIST), FALSE);
  }

  void OnStart() {
    if (state_.RunningJob == Job::Cleanup) return;  // the running run still reads settings_
    settings_.mode = IsDlgButtonChecked(hwnd_, IDC_CLEANUP_DELETE_MODE) == BST_CHECKED ? CleanupMode::Delete
                                                                                       : CleanupMode::Keep;
    settings_.deleteList = WindowTextUtf8(Item(IDC_CLEANUP_DELETE_LIST));
    settings_.keepList = WindowTextUtf8(Item(IDC_CLEANUP_KEEP_LIST));
    ReadSizeFilter();
    EnableWindow(start_, FALSE);
    RunCleanup(state_, port_, settings_, *this);
    if (!destroyed_) EnableWindow(start_, TRUE);
  }

  // A run reports for every row, but the bar and the label change only a hundred
  // times; each change repaints them, so only a change reaches them. The run's first
  // report shows them, its last (no total) hides them again.
  void SetProgress(const WorkProgress& progress) override {
    if (destroyed_) return;
    const int position = ProgressBarPosition(progress);
    if (position != SendMessageW(progress_, PBM_GETPOS, 0, 0)) SendMessageW(progress_, PBM_SETPOS, position, 0);
    if (progress.total <= 0) {
      ShowProgress(false);
      return;
    }
    const std::string percent = FormatInteger(position) + "%";
    if (percent != percentText_) {
      percentText_ = percent;
      SetWindowTextUtf8(percent_, percent);
    }
    if (!IsWindowVisible(progress_)) ShowProgress(true);
  }

  bool Pump() override { return port_.Pump(); }

  // The part of the settings a run reads again for every row.
  void ReadSizeFilter() {
    settings_.sizeFilter = IsDlgButtonChecked(hwnd_, IDC_CLEANUP_SIZE_FILTER) == BST_CHECKED;
    settings_.comparison = static_cast<int>(SendMessageW(Item(IDC_CLEANUP_COMPARISON), CB_GETCURSEL, 0, 0));
    settings_.amountText = WindowTextUtf8(Item(IDC_CLEANUP_AMOUNT));
    settings_.unit = static_cast<int>(SendMessageW(Item(IDC_CLEANUP_UNIT), CB_GETCURSEL, 0, 0));
  }

  void ShowProgress(bool visible) {
    ShowWindow(progress_, visible ? SW_SHOW : SW_HIDE);
    ShowWindow(percent_, visible ? SW_SHOW : SW_HIDE);
  }

  void OnClose() {
    if (CanCloseCleanupWindow(state_)) Close();
  }

  HWND Item(int id) const { return GetDlgItem(hwnd_, id); }

  AppState& state_;
  UiPort& port_;
  // Kept here because a run reads the size filter from it for every row.
  CleanupSettings settings_;
  HWND progress_ = nullptr;
  HWND percent_ = nullptr;
  std::string percentText_;
  HWND start_ = nullptr;
};

}  // namespace

HWND OpenCleanupWindow(HWND mainWindow, AppState& state, UiPort& port) {
  if (HWND open = FindProgramWindow(WindowId::Cleanup)) return open;
  return OpenProgramWindow(std::make_unique<CleanupWindow>(state, port), kWindowFrame, mainWindow);
}

}  // namespace tarvelo
