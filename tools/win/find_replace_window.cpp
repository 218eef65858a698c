/*
 * Puts both tabs' controls into one window at overlapping places and shows one tab's set at a
 * time. Find and replace buttons, Enter and kFindNextMessage read the controls into a fresh
 * FindReplaceSettings and pass it on with the window itself as the report, so results come back
 * through SetStatusText. OnCreate must make the tab control and the status bar before it selects a
 * tab, since paging asks the tab control which tab is current. The two functions at the end are
 * how the rest of the program opens the window and changes its tab.
 */
#include "tools/win/find_replace_window.h"

#include <commctrl.h>

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "common/utf8.h"
#include "common/work_report.h"
#include "tools/find_replace.h"
#include "win/controls.h"
#include "win/window_base.h"
#include "win/window_classes.h"

namespace tarvelo {
namespace {

// Modeless: the main window stays usable while it is open.
constexpr WindowFrame kWindowFrame{.className = kFindReplaceWindowClass,
                                   .title = L"查找和替换",
                                   .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                                   .width = 468,
                                   .height = 214};
constexpr DWORD kCheckStyle = WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kSearchBoxStyle = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
// Lets SelectFindReplaceTab reach the window through its handle alone. Its value must differ from
// kFindNextMessage, since both are cases of the same switch.
constexpr UINT kSelectTabMessage = WM_APP + 1;

// ShowPage shows and hides exactly the ids in these two lists. A new control left out of its list
// would not follow a change of tab.
constexpr int kFindTabControls[] = {IDC_FIND_LABEL, IDC_FIND_TEXT, IDC_FIND_FROM_TOP, IDC_FIND_NEXT,
                                    IDC_FIND_CASE, IDC_FIND_WRAP};
constexpr int kReplaceTabControls[] = {IDC_REPLACE_LABEL,      IDC_REPLACE_TEXT, IDC_REPLACE_FIND_NEXT,
                                       IDC_REPLACE_WITH_LABEL, IDC_REPLACE_WITH, IDC_REPLACE_ONE,
                                       IDC_REPLACE_ALL,        IDC_REPLACE_CASE, IDC_REPLACE_WRAP};

// The window is the report of its searches and replacements: their status text is the
// window's own status bar.
class FindReplaceWindow : public WindowBase, public WorkReport {
 public:
  FindReplaceWindow(AppState& state, UiPort& port) : state_(state), port_(port) {}

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE: OnCreate(); return 0;
      case WM_SIZE: OnSize(LOWORD(lParam), HIWORD(lParam)); return 0;
      case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
      case WM_NOTIFY: OnNotify(*reinterpret_cast<const NMHDR*>(lParam)); return 0;
      case kSelectTabMessage: OnSelectTab(static_cast<int>(wParam)); return 0;
      case kFindNextMessage: FindNext(state_, ReadSettings(), *this); return 0;
      default: break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

  void OnCreate() {
    CreateControl(hwnd_, {L"STATIC", "查找内容:", 0, 10, 30, 85, 20, IDC_FIND_LABEL});
    CreateControl(hwnd_, {WC_COMBOBOXW, "", kSearchBoxStyle, 95, 30, 260, 20, IDC_FIND_TEXT});
    CreateControl(hwnd_, {L"BUTTON", "查找", kButtonStyle, 365, 30, 85, 20, IDC_FIND_FROM_TOP});
    CreateControl(hwnd_, {L"BUTTON", "查找下一个", kButtonStyle, 365, 60, 85, 20, IDC_FIND_NEXT});
    CreateControl(hwnd_, {L"BUTTON", "区分大小写", kCheckStyle, 10, 100, 95, 20, IDC_FIND_CASE});
    CreateControl(hwnd_, {L"BUTTON", "循环查找", kCheckStyle, 10, 130, 90, 20, IDC_FIND_WRAP});

    // Same columns as the first tab, which OnSize relies on when it measures only that tab's
    // controls.
    CreateControl(hwnd_, {L"STATIC", "查找内容:", 0, 10, 30, 85, 20, IDC_REPLACE_LABEL});
    CreateControl(hwnd_, {WC_COMBOBOXW, "", kSearchBoxStyle, 95, 30, 260, 20, IDC_REPLACE_TEXT});
    CreateControl(hwnd_, {L"BUTTON", "查找下一个", kButtonStyle, 365, 30, 85, 20, IDC_REPLACE_FIND_NEXT});
    CreateControl(hwnd_, {L"STATIC", "替换为:", 0, 10, 60, 85, 20, IDC_REPLACE_WITH_LABEL});
    CreateControl(hwnd_, {L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, 95, 60, 260, 20, IDC_REPLACE_WITH,
                          WS_EX_CLIENTEDGE});
    CreateControl(hwnd_, {L"BUTTON", "替换", kButtonStyle, 365, 60, 85, 20, IDC_REPLACE_ONE});
    CreateControl(hwnd_, {L"BUTTON", "全部替换", kButtonStyle, 365, 90, 85, 20, IDC_REPLACE_ALL});
    CreateControl(hwnd_, {L"BUTTON", "区分大小写", kCheckStyle, 10, 100, 90, 20, IDC_REPLACE_CASE});
    CreateControl(hwnd_, {L"BUTTON", "循环查找", kCheckStyle, 10, 130, 90, 20, IDC_REPLACE_WRAP});

    // Created after the pages' controls, so it lies below them in the z-order (clicks
    // reach them) and WS_CLIPSIBLINGS keeps it from painting over them.
    tabs_ = CreateControl(hwnd_, {WC_TABCONTROLW, "", WS_CLIPSIBLINGS | WS_TABSTOP, 0, 0, 460, 165, IDC_FIND_TABS});
    for (const wchar_t* title : {L"查找", L"替换"}) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<wchar_t*>(title);
      // Inserting at the current count appends, so 查找 gets index 0 and 替换 index 1. These must stay
      // equal to kFindTab and kReplaceTab.
      SendMessageW(tabs_, TCM_INSERTITEMW, SendMessageW(tabs_, TCM_GETITEMCOUNT, 0, 0),
                   reinterpret_cast<LPARAM>(&item));
    }

    status_ = CreateStatusBar(hwnd_, IDC_FIND_STATUS);

    // Also hides the other tab's controls, which would otherwise overlap this tab's.
    OnSelectTab(state_.FindReplaceTab);
  }

  // The tab control fills the window above the status bar; the search boxes take the
  // width that is left beside their label and the buttons, which follow them.
  void OnSize(int width, int height) {
    // A status bar places itself along the bottom of its parent on WM_SIZE, whatever the
    // parameters. It has to do so before its height is measured for the tab control.
    SendMessageW(status_, WM_SIZE, 0, 0);
    RECT statusRect = ChildRect(status_);
    MoveWindow(tabs_, 0, 0, width, std::max(0, height - static_cast<int>(statusRect.bottom - statusRect.top)),
               TRUE);

    RECT label = ChildRect(Item(IDC_FIND_LABEL));
    RECT button = ChildRect(Item(IDC_FIND_FROM_TOP));
    RECT box = ChildRect(Item(IDC_FIND_TEXT));
    // With layout units equal to pixels, a width of 460 gives 460 - 10 - 85 - 85 - 20 = 260 for
    // the boxes and 95 + 260 + 10 = 365 for the buttons, the places OnCreate uses. The 20 is a gap
    // of 10 on either side of the buttons. A window too narrow gives boxes of width 0, not a
    // negative one.
    int boxWidth = std::max(0, static_cast<int>(width - label.left - (label.right - label.left) -
                                                (button.right - button.left) - Scaled(20)));
    int buttonLeft = box.left + boxWidth + Scaled(10);
    for (int id : {IDC_FIND_TEXT, IDC_REPLACE_TEXT, IDC_REPLACE_WITH}) SetLeftAndWidth(Item(id), box.left, boxWidth);
    for (int id : {IDC_FIND_FROM_TOP, IDC_FIND_NEXT, IDC_REPLACE_FIND_NEXT, IDC_REPLACE_ONE, IDC_REPLACE_ALL}) {
      HWND control = Item(id);
      SetLeftAndWidth(control, buttonLeft, ChildRect(control).right - ChildRect(control).left);
    }
  }

  void OnCommand(UINT id, WORD notifyCode) {
    // BN_CLICKED is 0, which is also the code that comes with IDOK and IDCANCEL from the keyboard,
    // so Enter and Esc pass here while edit and list notifications do not.
    if (notifyCode != BN_CLICKED) return;
    switch (id) {
      case IDC_FIND_FROM_TOP: FindFromTop(state_, ReadSettings(), *this); break;
      case IDC_FIND_NEXT:
      case IDC_REPLACE_FIND_NEXT: FindNext(state_, ReadSettings(), *this); break;
      case IDC_REPLACE_ONE: ReplaceMatches(state_, port_, ReadSettings(), false, *this); break;
      case IDC_REPLACE_ALL: ReplaceMatches(state_, port_, ReadSettings(), true, *this); break;
      case IDOK: OnEnter(); break;  // Enter where no button has the focus
      case IDCANCEL: Close(); break;  // Esc
      default: break;
    }
  }

  // Enter in the find box is 查找下一个; in the replace tab's boxes it is 替换.
  void OnEnter() {
    HWND focus = GetFocus();
    // The focus in a drop-down combo box is on its inner edit control, a child of the box, while
    // the plain edit box has the focus itself. Both cases count as within.
    auto within = [focus](HWND box) { return focus && (focus == box || IsChild(box, focus)); };
    if (within(Item(IDC_FIND_TEXT))) {
      FindNext(state_, ReadSettings(), *this);
    } else if (within(Item(IDC_REPLACE_TEXT)) || within(Item(IDC_REPLACE_WITH))) {
      ReplaceMatches(state_, port_, ReadSettings(), false, *this);
    }
  }

  void OnNotify(const NMHDR& header) {
    // Comes only when the user changes the tab; a change made by the program goes through
    // OnSelectTab.
    if (header.hwndFrom == tabs_ && header.code == TCN_SELCHANGE) ShowPage(CurrentTab());
  }

  void OnSelectTab(int tab) {
    SendMessageW(tabs_, TCM_SETCURSEL, tab, 0);  // sends no TCN_SELCHANGE
    ShowPage(CurrentTab());
  }

  void ShowPage(int tab) {
    for (int id : kFindTabControls) ShowWindow(Item(id), tab == kFindTab ? SW_SHOW : SW_HIDE);
    for (int id : kReplaceTabControls) ShowWindow(Item(id), tab == kReplaceTab ? SW_SHOW : SW_HIDE);
  }

  int CurrentTab() const {
    // Any answer but the replace tab, such as -1 for no selection, counts as the find tab, so one
    // page is always shown.
    return SendMessageW(tabs_, TCM_GETCURSEL, 0, 0) == kReplaceTab ? kReplaceTab : kFindTab;
  }

  // Both tabs are read whichever is current, because a search goes by currentTab but a replacement
  // always uses the replace tab. The result is a copy that lasts for the whole call it is passed
  // to, so typing in the boxes while a replacement pumps messages does not alter the running job.
  FindReplaceSettings ReadSettings() const {
    FindReplaceSettings settings;
    settings.currentTab = CurrentTab();
    settings.findTab = ReadTab(IDC_FIND_TEXT, IDC_FIND_CASE, IDC_FIND_WRAP);
    settings.replaceTab = ReadTab(IDC_REPLACE_TEXT, IDC_REPLACE_CASE, IDC_REPLACE_WRAP);
    settings.replacementText = WindowTextUtf8(Item(IDC_REPLACE_WITH));
    return settings;
  }

  FindTabSettings ReadTab(int textId, int caseId, int wrapId) const {
    FindTabSettings tab;
    tab.searchText = WindowTextUtf8(Item(textId));
    tab.caseSensitive = IsDlgButtonChecked(hwnd_, caseId) == BST_CHECKED;
    tab.wrap = IsDlgButtonChecked(hwnd_, wrapId) == BST_CHECKED;
    return tab;
  }

  void SetStatusText(std::string_view text) override {
    // Replacing all rows pumps messages, so the window may be closed before the job's last report.
    // The converted text is a temporary that lives until SendMessageW returns.
    if (!destroyed_) SendMessageW(status_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(Utf8ToWide(text).c_str()));
  }

  bool Pump() override { return port_.Pump(); }

  HWND Item(int id) const { return GetDlgItem(hwnd_, id); }

  RECT ChildRect(HWND control) const {
    RECT rect{};
    GetWindowRect(control, &rect);
    // From screen to client coordinates, which moving a child needs. A RECT is passed as its two
    // corner points, hence the 2.
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

  // Tops and heights stay as they are.
  void SetLeftAndWidth(HWND control, int left, int width) const {
    RECT rect = ChildRect(control);
    // The z-order is also the order in which the Tab key visits the controls, so a move must not
    // change it.
    SetWindowPos(control, nullptr, left, rect.top, width, rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Both belong to the caller and must outlive the window.
  AppState& state_;
  UiPort& port_;
  HWND tabs_ = nullptr;
  HWND status_ = nullptr;
};

}  // namespace

HWND OpenFindReplaceWindow(HWND mainWindow, AppState& state, UiPort& port) {
  // An open window keeps its tab and the state and port it was made with; SelectFindReplaceTab
  // changes the tab.
  if (HWND open = FindProgramWindow(WindowId::FindReplace)) return open;
  return OpenProgramWindow(std::make_unique<FindReplaceWindow>(state, port), kWindowFrame, mainWindow);
}

// Sent, not posted, so the tab has changed by the time this returns.
void SelectFindReplaceTab(HWND window, int tab) { SendMessageW(window, kSelectTabMessage, tab, 0); }

}  // namespace tarvelo
