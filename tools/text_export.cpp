/*
 * Builds one text from the list's rows, then asks for a path and writes the text there as GBK.
 * ExportTextCommand pumps events before each row, so rows can vanish during the run; ExportRunning
 * blocks a second start and, through CanCloseTextExportWindow, the closing of the window until the
 * run has finished. The line offsets gathered on the way are read only if the conversion fails, to
 * name the row at fault.
 */
#include "tools/text_export.h"

#include <optional>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/gbk.h"
#include "common/text.h"
#include "listfile/text_export_lines.h"

namespace tarvelo {

namespace {

constexpr int kProgressMaximum = 100;

template <typename Function, typename Value>
void Notify(const Function& f, const Value& value) {
  if (f) f(value);
}

// Offsets rather than views, because the text reallocates as it grows and would leave views
// dangling. The row is zero-based.
struct ExportLine {
  int row;
  size_t begin;
  size_t length;
};

// Names the first line GBK cannot hold, so the user learns which row to rename
// instead of finding a '?' in the file.
std::string DescribeUnencodableLine(const std::string& text, const std::vector<ExportLine>& lines) {
  for (const ExportLine& line : lines) {
    std::string_view content(text.data() + line.begin, line.length);
    if (!Utf8ToGbk(content)) {
      return "\r\n第" + FormatInteger(line.row + 1) + "项含有GBK编码无法表示的字符：" + std::string(content);
    }
  }
  return {};
}

}  // namespace

void ExportTextCommand(AppState& state, UiPort& port, std::string_view templateText,
                       const TextExportView& view) {
  if (state.ExportRunning) return;
  Notify(view.setProgressPosition, 0);
  Notify(view.setHint, std::string_view());
  // A private copy, since the characters behind the view may change while events are pumped.
  const std::string lineTemplate(templateText);
  state.ExportRunning = true;
  Notify(view.setStartEnabled, false);
  // Each exit past this point must call it, or the start button stays disabled and the window
  // refuses to close.
  auto finish = [&] {
    state.ExportRunning = false;
    Notify(view.setStartEnabled, true);
  };

  const EntryList& entries = state.entries;
  const int count = entries.RowCount();
  std::string text;
  std::vector<ExportLine> lines;
  lines.reserve(static_cast<size_t>(count));
  for (int i = 1; i <= count; ++i) {
    if (!port.Pump()) {  // the program is closing: no dialog, no file
      finish();
      return;
    }
    const int row = i - 1;
    // Truncates: with 3 rows the bar goes 33, 66, 100.
    Notify(view.setProgressPosition, static_cast<int>(static_cast<double>(i) / count * kProgressMaximum));
    if (row >= entries.RowCount()) continue;  // deleted during the pump
    const std::string& fileName = entries.CellText(row, kColumnFileName);
    Notify(view.setHint, std::string_view(fileName));
    // The separator goes before each line but the first, so the text gets no extra line break at
    // its end, and begin, taken afterwards, leaves the separator out.
    if (!lines.empty()) text += "\r\n";
    const size_t begin = text.size();
    text += BuildExportLine(lineTemplate, fileName, entries.CellText(row, kColumnMD5), entries.NumericValue(row));
    lines.push_back({row, begin, text.size() - begin});
  }

  SaveDialogRequest request;
  request.owner = WindowId::TextExport;
  request.initialFolder = GetExecutableFolder();
  request.title = "保存文件";
  request.filter = "文本文档|*.txt";
  request.keepFolder = false;
  const std::string path = port.ShowSaveFileDialog(request);

  bool written = false;
  std::string reason;
  if (!path.empty()) {
    // Converted whole before the file is touched, so a character GBK lacks leaves an existing file
    // as it was.
    std::optional<std::string> bytes = Utf8ToGbk(text);
    if (bytes) {
      written = WriteFileReplacing(path, *bytes);
    } else {
      reason = DescribeUnencodableLine(text, lines);
    }
  }
  if (written) {
    port.ShowMessage(WindowId::TextExport, "保存成功！\r\n" + path, "提示", MessageIcon::Information);
  } else {
    port.ShowMessage(WindowId::TextExport, "保存失败！\r\n" + path + reason, "提示", MessageIcon::Error);
  }
  finish();
}

bool CanCloseTextExportWindow(const AppState& state) { return !state.ExportRunning; }

}  // namespace tarvelo
