/*
 * Shows a difference report in a virtual list view: the control keeps only a row count and asks
 * for each cell's text through WM_NOTIFY. A choice in the filter reaches ShowKind through
 * WM_COMMAND; it rebuilds the row indices and sets the new count, and ShownRow and CellText answer
 * the control from them. The window owns its report, and no method here adds or removes rows, so
 * the indices stay valid while it lives.
 */
#include "app/win/differences_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/difference_export.h"
#include "common/text.h"
#include "common/utf8.h"
#include "model/size_text.h"
#include "win/controls.h"
#include "win/window_base.h"
#include "win/window_classes.h"

namespace tarvelo {
namespace {

constexpr int kWindowWidth = 720;
constexpr int kWindowHeight = 460;
constexpr int kMargin = 10;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

struct ColumnLayout {
  const wchar_t* title;
  int width;  // design pixels
};
constexpr ColumnLayout kColumns[] = {{L"类型", 60}, {L"文件名", 250}, {L"详细", 260}, {L"大小", 80}};
// Has to stay the last column: OnCreate drops it by stopping the count just before it, which would
// drop any column placed after it too.
constexpr int kSizeColumn = 3;

class DifferencesWindow : public WindowBase {
 public:
  // The report is moved in, but the port is only referenced and must outlive the window.
  DifferencesWindow(DifferenceReport report, UiPort& port) : report_(std::move(report)), port_(port) {}

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE: OnCreate(); return 0;
      case WM_SIZE: OnSize(LOWORD(lParam), HIWORD(lParam)); return 0;
      case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize = {Scaled(360), Scaled(220)};
        return 0;
      }
      case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
      case WM_NOTIFY: OnNotify(*reinterpret_cast<NMHDR*>(lParam)); return 0;
      default: break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

  void OnCreate() {
    // SS_NOPREFIX shows an & in the summary as it is instead of underlining the next letter.
    CreateControl(hwnd_, {L"STATIC", report_.summary, SS_NOPREFIX | SS_ENDELLIPSIS, kMargin, kMargin,
                          kWindowWidth - 2 * kMargin, 20, IDC_DIFF_SUMMARY});
    CreateControl(hwnd_, {L"STATIC", "显示:", 0, kMargin, 40, 40, 20, IDC_DIFF_FILTER_LABEL});
    // The height of 200 is for the dropped-down list, not the closed box.
    filter_ = CreateControl(hwnd_, {WC_COMBOBOXW, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 55, 37, 160, 200,
                                    IDC_DIFF_FILTER});
    list_ = CreateControl(hwnd_, {WC_LISTVIEWW, "", WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                                  kMargin, 65, kWindowWidth - 2 * kMargin, 300, IDC_DIFF_LIST, WS_EX_CLIENTEDGE});
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    // Without sizes this is 3, so columns 0 to 2 are made and the control has no size column to
    // ask for.
    const int columns = report_.showsBytes ? kSizeColumn + 1 : kSizeColumn;
    for (int column = 0; column < columns; ++column) {
      LVCOLUMNW info{};
      info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      info.fmt = column == kSizeColumn ? LVCFMT_RIGHT : LVCFMT_LEFT;
      info.cx = Scaled(kColumns[column].width);
      info.pszText = const_cast<wchar_t*>(kColumns[column].title);
      SendMessageW(list_, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&info));
    }
    // Both buttons start at 0, 0; the WM_SIZE that follows creation puts them in place.
    if (report_.exportText) {
      CreateControl(hwnd_, {L"BUTTON", "导出", kButtonStyle, 0, 0, kButtonWidth, kButtonHeight, IDC_DIFF_EXPORT});
    }
    CreateControl(hwnd_, {L"BUTTON", "关闭", kButtonStyle, 0, 0, kButtonWidth, kButtonHeight, IDC_DIFF_CLOSE});

    FillFilter();
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the first filling of the list has to be asked for
    // here.
    ShowKind(-1);
    SetFocus(list_);
  }

  // "全部", then each kind with its count, in the report's order.
  void FillFilter() {
    std::vector<int64_t> counts(report_.kinds.size(), 0);
    for (const DifferenceRow& row : report_.rows) {
      // A row whose kind is outside the report's kinds is counted nowhere but still listed under
      // "全部", so the counts can add up to less than the rows.
      if (row.kind >= 0 && static_cast<size_t>(row.kind) < counts.size()) ++counts[static_cast<size_t>(row.kind)];
    }
    AddFilterItem("全部");
    for (size_t kind = 0; kind < report_.kinds.size(); ++kind) {
      // Item position is kind + 1, which OnCommand relies on; the combo box must therefore stay
      // unsorted.
      AddFilterItem(report_.kinds[kind] + " (" + FormatInteger(counts[kind]) + ")");
    }
    SendMessageW(filter_, CB_SETCURSEL, 0, 0);
  }

  void AddFilterItem(const std::string& text) {
    SendMessageW(filter_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(text).c_str()));
  }

  // kind -1 shows every row in place; a kind, the indices of its rows.
  void ShowKind(int kind) {
    // The kind and the indices are both set before the control hears of the new count, since
    // ShownRow answers from the two together. With row kinds 0, 1, 0, 2, kind 0 gives the indices
    // 0 and 2 and a count of 2.
    shownKind_ = kind;
    shown_.clear();
    if (kind >= 0) {
      for (size_t row = 0; row < report_.rows.size(); ++row) {
        if (report_.rows[row].kind == kind) shown_.push_back(static_cast<uint32_t>(row));
      }
    }
    const size_t count = kind >= 0 ? shown_.size() : report_.rows.size();
    SendMessageW(list_, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
    // Two kinds can have equally many rows, so the texts must be drawn anew even when the count
    // stays the same.
    InvalidateRect(list_, nullptr, FALSE);
  }

  // Turns a list position into a report row, or null when out of range. With the indices 0 and 2,
  // position 1 is report row 2 and position 2 is null.
  const DifferenceRow* ShownRow(int index) const {
    if (index < 0) return nullptr;
    const size_t at = static_cast<size_t>(index);
    if (shownKind_ < 0) return at < report_.rows.size() ? &report_.rows[at] : nullptr;
    return at < shown_.size() ? &report_.rows[shown_[at]] : nullptr;
  }

  std::string CellText(const DifferenceRow& row, int column) const {
    switch (column) {
      case 0:
        return row.kind >= 0 && static_cast<size_t>(row.kind) < report_.kinds.size()
                   ? report_.kinds[static_cast<size_t>(row.kind)]
                   : std::string();
      case 1: return row.name;
      case 2: return row.detail;
      // Zero or negative bytes leave the cell blank.
      case kSizeColumn: return row.bytes > 0 ? FormatSize(row.bytes) : std::string();
      default: return {};
    }
  }

  void OnNotify(NMHDR& header) {
    // The code is checked before the cast below, because only this notification carries an
    // NMLVDISPINFOW behind its header.
    if (header.hwndFrom != list_ || header.code != LVN_GETDISPINFOW) return;
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
    const DifferenceRow* row = ShownRow(item.iItem);
    PutCellText(item, row ? CellText(*row, item.iSubItem) : std::string());
  }

  // The list fills the window between the filter and the buttons, which keep to the
  // bottom right corner.
  void OnSize(int width, int height) {
    const int margin = Scaled(kMargin);
    const int buttonWidth = Scaled(kButtonWidth);
    const int buttonHeight = Scaled(kButtonHeight);
    // At 100% scaling a client height of 400 puts the buttons at 400 - 10 - 25 = 365 and leaves
    // the list 365 - 10 - 65 = 290. The limits at 0 keep a very small window from giving negative
    // sizes.
    const int buttonTop = std::max(0, height - margin - buttonHeight);
    MoveWindow(Item(IDC_DIFF_SUMMARY), margin, margin, std::max(0, width - 2 * margin), Scaled(20), TRUE);
    const int listTop = Scaled(65);
    MoveWindow(list_, margin, listTop, std::max(0, width - 2 * margin), std::max(0, buttonTop - margin - listTop),
               TRUE);
    int left = width - margin - buttonWidth;
    MoveWindow(Item(IDC_DIFF_CLOSE), left, buttonTop, buttonWidth, buttonHeight, TRUE);
    // Null when the report has no export text, as OnCreate then made no such button.
    if (HWND exportButton = Item(IDC_DIFF_EXPORT)) {
      left -= buttonWidth + margin;
      MoveWindow(exportButton, left, buttonTop, buttonWidth, buttonHeight, TRUE);
    }
  }

  void OnCommand(UINT id, WORD notifyCode) {
    if (id == IDC_DIFF_FILTER) {
      // Item 0 becomes -1, every row; item 2 becomes kind 1. No selection (CB_ERR, -1) becomes -2,
      // which ShowKind also takes as every row.
      if (notifyCode == CBN_SELCHANGE) ShowKind(static_cast<int>(SendMessageW(filter_, CB_GETCURSEL, 0, 0)) - 1);
      return;
    }
    // BN_CLICKED is 0, the code an IDCANCEL from the keyboard carries as well, so Esc passes this
    // check.
    if (notifyCode != BN_CLICKED) return;
    switch (id) {
      case IDC_DIFF_EXPORT: ExportDifferencesCommand(report_, port_); break;
      case IDC_DIFF_CLOSE:
      case IDCANCEL: Close(); break;  // Esc
      default: break;
    }
  }

  HWND Item(int id) const { return GetDlgItem(hwnd_, id); }

  DifferenceReport report_;
  UiPort& port_;
  HWND filter_ = nullptr;
  HWND list_ = nullptr;
  int shownKind_ = -1;
  // Report row indices in report order; left empty while shownKind_ is negative, when positions
  // and rows are the same.
  std::vector<uint32_t> shown_;
};

}  // namespace

HWND OpenDifferencesWindow(HWND mainWindow, DifferenceReport report, UiPort& port) {
  // The frame holds only a pointer to this text, so the string must live until the window is
  // created. The caption is read before the report is moved away.
  const std::wstring title = Utf8ToWide(report.caption);
  const WindowFrame frame{.className = kDifferencesWindowClass,
                          .title = title.c_str(),
                          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX,
                          .width = kWindowWidth,
                          .height = kWindowHeight};
  return OpenProgramWindow(std::make_unique<DifferencesWindow>(std::move(report), port), frame, mainWindow);
}

}  // namespace tarvelo
