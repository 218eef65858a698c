#include "win/status_parts.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "win/controls.h"

namespace tarvelo {
namespace {

// Beside a part's text: the bar's inset of its text on both sides and the part's edges.
constexpr int kTextMargin = 12;
// The commands' own text keeps this share of the bar, however long the others are.
constexpr int kFirstPartShareNumerator = 2;
constexpr int kFirstPartShareDenominator = 5;

int TrailingRoom(HWND status) {
  RECT client{};
  GetClientRect(status, &client);
  return static_cast<int>(client.right) * (kFirstPartShareDenominator - kFirstPartShareNumerator) /
         kFirstPartShareDenominator;
}

int PartCount(HWND status) { return static_cast<int>(SendMessageW(status, SB_GETPARTS, 0, 0)); }

std::wstring PartText(HWND status, int part) {
  const int length = LOWORD(SendMessageW(status, SB_GETTEXTLENGTHW, part, 0));
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(status, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

int TextWidth(HWND status, const std::wstring& text) {
  HDC dc = GetDC(status);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(status, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(status, dc);
  return size.cx;
}

// The parts' right edges for count parts: those after the first as wide as their texts
// (the last one also holds the size grip) within the room the first leaves them, the
// list part giving way first; the first up to where they begin.
std::vector<int> PartEdges(HWND status, int count) {
  std::vector<int> widths(static_cast<size_t>(count), 0);
  int needed = 0;
  for (int part = 1; part < count; ++part) {
    const std::wstring text = PartText(status, part);
    widths[static_cast<size_t>(part)] = text.empty() ? 0 : TextWidth(status, text) + Scaled(kTextMargin);
    needed += widths[static_cast<size_t>(part)];
  }
  if (count > 1 && (GetWindowLongW(status, GWL_STYLE) & SBARS_SIZEGRIP)) {
    widths.back() += GetSystemMetrics(SM_CXVSCROLL);
    needed += GetSystemMetrics(SM_CXVSCROLL);
  }
  for (int part = 1, excess = needed - TrailingRoom(status); part < count && excess > 0; ++part) {
    const int cut = std::min(excess, widths[static_cast<size_t>(part)]);
    widths[static_cast<size_t>(part)] -= cut;
    needed -= cut;
    excess -= cut;
  }
  RECT client{};
  GetClientRect(status, &client);
  std::vector<int> edges(static_cast<size_t>(count));
  int edge = std::max(0, static_cast<int>(client.right) - needed);
  for (int part = 0; part < count; ++part) {
    if (part > 0) edge += widths[static_cast<size_t>(part)];
    edges[static_cast<size_t>(part)] = part == count - 1 ? -1 : edge;
  }
  return edges;
}

void SetParts(HWND status, int count) {
  const std::vector<int> edges = PartEdges(status, count);
  std::vector<int> current(static_cast<size_t>(count), 0);
  // Setting the parts repaints the whole bar: not when they are as they were.
  if (PartCount(status) == count) {
    SendMessageW(status, SB_GETPARTS, count, reinterpret_cast<LPARAM>(current.data()));
    if (current == edges) return;
  }
  SendMessageW(status, SB_SETPARTS, count, reinterpret_cast<LPARAM>(edges.data()));
}

}  // namespace

void SetStatusPartText(HWND status, int part, const std::wstring& text) {
  const int count = PartCount(status);
  if (text.empty() && part == count - 1 && part == kProgressStatusPart) {
    SetParts(status, count - 1);
    return;
  }
  if (part >= count) {
    if (text.empty()) return;
    SendMessageW(status, SB_SETPARTS, part + 1, reinterpret_cast<LPARAM>(std::vector<int>(part + 1, -1).data()));
  }
  SendMessageW(status, SB_SETTEXTW, part, reinterpret_cast<LPARAM>(text.c_str()));
  SetParts(status, PartCount(status));
}

void FitStatusParts(HWND status) { SetParts(status, PartCount(status)); }

std::wstring FitPathToStatusBar(HWND status, const std::wstring& text) {
  const int room = TrailingRoom(status) - Scaled(kTextMargin);
  if (room <= 0 || TextWidth(status, text) <= room) return text;
  const size_t cut = text.rfind(L'\\');
  if (cut == std::wstring::npos) return text;
  // The end of the path (the file's name) and what follows it stay whole: the folders
  // before it give way, one by one from the left, to an ellipsis.
  const std::wstring head = text.substr(0, cut);
  const std::wstring tail = text.substr(cut);
  for (size_t keep = head.size(); keep > 0; --keep) {
    std::wstring shorter = head.substr(0, keep / 2) + L"…" + head.substr(head.size() - keep / 2) + tail;
    if (keep / 2 == 0) shorter = L"…" + tail;
    if (TextWidth(status, shorter) <= room) return shorter;
  }
  return L"…" + tail;
}

}  // namespace tarvelo
