#include "app/win/text_export_window.h"

#include <commctrl.h>

#include <memory>
#include <string>

#include "app/text_export.h"
#include "listfile/text_export_lines.h"
#include "common/work_report.h"
#include "win/controls.h"
#include "win/window_base.h"
#include "win/window_classes.h"

namespace tarvelo {
namespace {

constexpr WindowFrame kWindowFrame = DialogFrame(kTextExportWindowClass, L"导出文本文档", 430, 337);
constexpr int kTitlePointSize = 12;
constexpr UINT_PTR kHintTimer = 1;
constexpr DWORD kHintIntervalMs = 50;

// The window is the report of its runs: the bar shows the rows done, the hint the
// row's file name.
class TextExportWindow : public WindowBase, public WorkReport {
 public:
  TextExportWindow(AppState& state, UiPort& port) : state_(state), port_(port) {}

  ~TextExportWindow() override {
    if (titleFont_) DeleteObject(titleFont_);
  }

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE: OnCreate(); return 0;
      case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
      case WM_TIMER:
        if (wParam == kHintTimer) ShowPendingHint();
        return 0;
      case WM_CLOSE: OnClose(); return 0;
      default: break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

  void OnCreate() {
    HWND header = CreateControl(hwnd_, {L"STATIC", "", 0, 0, 0, 425, 70, IDC_EXPORT_HEADER});
    HWND title = CreateControl(header, {L"STATIC", "导出为文本文档", 0, 10, 20, 405, 25, IDC_EXPORT_TITLE});
    titleFont_ = CreateTitleFont();
    if (titleFont_) SendMessageW(title, WM_SETFONT, reinterpret_cast<WPARAM>(titleFont_), TRUE);
    CreateControl(hwnd_, {L"STATIC", "导出格式", 0, 15, 90, 80, 20, -1});
    template_ = CreateControl(hwnd_, {L"EDIT", kDefaultExportTemplate, WS_TABSTOP | ES_AUTOHSCROLL, 95, 90, 250,
                                      20, IDC_EXPORT_TEMPLATE, WS_EX_CLIENTEDGE});
    CreateControl(hwnd_, {L"STATIC", "处理提示", 0, 15, 185, 80, 20, -1});
    hint_ = CreateControl(hwnd_, {L"STATIC", "", SS_NOPREFIX, 95, 185, 315, 20, IDC_EXPORT_HINT});
    CreateControl(hwnd_, {L"STATIC", "处理进度", 0, 15, 210, 80, 20, -1});
    progress_ = CreateControl(hwnd_, {PROGRESS_CLASSW, "", 0, 95, 210, 315, 20, IDC_EXPORT_PROGRESS});
    SendMessageW(progress_, PBM_SETRANGE32, 0, kProgressBarMaximum);
    CreateControl(hwnd_, {L"STATIC", "", SS_ETCHEDHORZ, 0, 250, 425, 2, -1});
    start_ = CreateControl(hwnd_, {L"BUTTON", "开始", kButtonStyle, 245, 270, 75, 25, IDC_EXPORT_START});
    CreateControl(hwnd_, {L"BUTTON", "取消", kButtonStyle, 335, 270, 75, 25, IDC_EXPORT_CANCEL});
  }

  // "Microsoft YaHei" at 12 points. The Chinese character set lets the font mapper pick
  // another font that can show the title where that face is missing.
  static HFONT CreateTitleFont() {
    HDC screen = GetDC(nullptr);
    int height = -MulDiv(kTitlePointSize, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Microsoft YaHei");
  }

  void OnCommand(UINT id, WORD notifyCode) {
    if (notifyCode != BN_CLICKED) return;
    switch (id) {
      case IDC_EXPORT_START: OnStart(); break;
      case IDC_EXPORT_CANCEL:
      case IDCANCEL: OnClose(); break;  // Esc
      default: break;
    }
  }

  void OnStart() {
    if (state_.RunningJob == Job::TextExport) return;
    EnableWindow(start_, FALSE);
    ExportTextCommand(state_, port_, WindowTextUtf8(template_), *this);
    if (destroyed_) return;
    ShowPendingHint();  // the run is over: its last row's name
    EnableWindow(start_, TRUE);
  }

  // A run reports for every row, but the bar changes only a hundred times and each
  // change repaints it.
  void SetProgress(const WorkProgress& progress) override {
    const int position = ProgressBarPosition(progress);
    if (destroyed_ || position == SendMessageW(progress_, PBM_GETPOS, 0, 0)) return;
    SendMessageW(progress_, PBM_SETPOS, position, 0);
  }

  void SetStatusText(std::string_view fileName) override {
    if (!destroyed_) SetHint(fileName);
  }

  bool Pump() override { return port_.Pump(); }

  // The hint names every row in turn; the label takes a new name at most every
  // kHintIntervalMs, as often as anyone can read it, and the timer shows the last one.
  void SetHint(std::string_view fileName) {
    pendingHint_.assign(fileName);
    hintPending_ = true;
    if (GetTickCount() - lastHintTick_ >= kHintIntervalMs) {
      ShowPendingHint();
    } else if (!hintTimerSet_) {
      hintTimerSet_ = SetTimer(hwnd_, kHintTimer, kHintIntervalMs, nullptr) != 0;
    }
  }

  void ShowPendingHint() {
    if (hintTimerSet_) KillTimer(hwnd_, kHintTimer);
    hintTimerSet_ = false;
    if (!hintPending_) return;
    hintPending_ = false;
    lastHintTick_ = GetTickCount();
    SetWindowTextUtf8(hint_, pendingHint_);
  }

  void OnClose() {
    if (CanCloseTextExportWindow(state_)) Close();
  }

  AppState& state_;
  UiPort& port_;
  HFONT titleFont_ = nullptr;
  HWND template_ = nullptr;
  HWND hint_ = nullptr;
  HWND progress_ = nullptr;
  HWND start_ = nullptr;
  std::string pendingHint_;
  bool hintPending_ = false;
  bool hintTimerSet_ = false;
  DWORD lastHintTick_ = 0;
};

}  // namespace

HWND OpenTextExportWindow(HWND mainWindow, AppState& state, UiPort& port) {
  if (HWND open = FindProgramWindow(WindowId::TextExport)) return open;
  return OpenProgramWindow(std::make_unique<TextExportWindow>(state, port), kWindowFrame, mainWindow);
}

}  // namespace tarvelo
