/*
 * Runs the text export in two phases: first the rows are visited and copied, with progress and a
 * pump each, then the target is chosen and the copy is formatted and written. Rows changed after
 * their visit therefore do not affect the output. The job is held through both phases, and it is
 * what CanCloseTextExportWindow looks at.
 */
#include "app/text_export.h"

#include <string>

#include "app/list_file_steps.h"
#include "common/file_system.h"
#include "common/text.h"
#include "listfile/text_export_lines.h"
#include "model/job.h"

namespace tarvelo {

namespace {

std::string ChooseExportTarget(UiPort& port) {
  SaveDialogRequest request;
  request.owner = WindowId::TextExport;
  request.initialFolder = GetExecutableFolder();
  request.title = "保存文件";
  request.filter = "文本文档|*.txt";
  request.keepFolder = false;
  return port.ShowSaveFileDialog(request);
}

// The second line of the failure names the row to rename.
std::string UnencodableReason(const UnencodableLine& line) {
  // Rows count from 0 in the code and from 1 in the message: row 4 is reported as 第5项.
  return "\r\n第" + FormatInteger(line.row + 1) + "项含有GBK编码无法表示的字符：" + line.text;
}

}  // namespace

void ExportTextCommand(AppState& state, UiPort& port, std::string_view templateText, WorkReport& report) {
  // Tested before RefuseWhileBusy, so that the export's own run is passed over here and only a
  // different job gets the refusal.
  if (state.RunningJob == Job::TextExport) return;
  if (RefuseWhileBusy(state, port, WindowId::TextExport)) return;
  const EntryList& entries = state.entries;
  const int count = entries.RowCount();
  report.SetProgress({.done = 0, .total = count});
  report.SetStatusText("");
  // An own copy, because the view's characters belong to the caller and a handler run by a pump
  // could change them before the template is used.
  const std::string lineTemplate(templateText);
  JobScope job(state, Job::TextExport);

  EntryList visited;
  visited.Reserve(static_cast<size_t>(count));
  for (int i = 1; i <= count; ++i) {
    if (!report.Pump()) return;  // the program is closing: no dialog, no file
    report.SetProgress({.done = i, .total = count});
    const int row = i - 1;
    // Goes on instead of stopping, so the progress still reaches the total: if 10 rows shrink to
    // 7, rounds 8 to 10 only pump and advance it.
    if (row >= entries.RowCount()) continue;  // deleted during the pump
    const FileEntry& entry = entries.Rows()[static_cast<size_t>(row)];
    report.SetStatusText(entry.FileName);
    visited.AppendEntry(entry);
  }

  const std::string path = ChooseExportTarget(port);
  bool written = false;
  std::string reason;
  if (!path.empty()) {
    // Formatting is finished before the target is touched: a character GBK cannot hold yields no
    // bytes, and a file already at that path stays as it was.
    const ListBytes file = FormatTextExport(lineTemplate, visited);
    if (file.bytes) {
      written = WriteFileReplacing(path, *file.bytes);
    } else if (file.unencodable) {
      reason = UnencodableReason(*file.unencodable);
    }
  }
  if (written) {
    port.ShowMessage(WindowId::TextExport, "保存成功！\r\n" + path, "提示", MessageIcon::Information);
  } else {
    port.ShowMessage(WindowId::TextExport, std::string(kListSaveFailed) + "\r\n" + path + reason, "提示",
                     MessageIcon::Error);
  }
}

bool CanCloseTextExportWindow(const AppState& state) { return state.RunningJob != Job::TextExport; }

}  // namespace tarvelo
