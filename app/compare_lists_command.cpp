/*
 * Compares the open list with a list file the user picks and hands the port a report of the
 * differences. The command reads and diffs inside RunWhileBusy, which leaves an error, a report or
 * neither behind; what is shown afterwards depends on which it was. DiffReport turns the diff into
 * rows in kind order and keeps the diff itself alive for a later export.
 */
#include "app/compare_lists_command.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/open_list_command.h"
#include "common/file_system.h"
#include "common/text.h"
#include "listfile/list_diff.h"
#include "listfile/list_diff_json.h"
#include "listfile/list_formats.h"
#include "model/job.h"
#include "model/size_text.h"

namespace tarvelo {
namespace {

// The kinds in the order the filter offers them, and the rows come.
enum DiffKind : int { kAdded, kRemoved, kChanged, kMoved };

// Digests that differ only in letter case count as equal. A file whose size alone changed gets
// just the size part; when both differ, the MD5 part comes first and "，" joins them.
std::string ChangeDetail(const ChangedFile& file) {
  std::string detail;
  if (!EqualsIgnoringAsciiCase(file.oldMD5, file.newMD5)) detail = file.oldMD5 + " → " + file.newMD5;
  if (file.oldSize != file.newSize) {
    if (!detail.empty()) detail += "，";
    detail += "大小 " + FormatSize(file.oldSize) + " → " + FormatSize(file.newSize);
  }
  return detail;
}

// Dereferences downloadBytes unchecked, so call it only for a diff whose download total holds a
// value.
std::string Summary(const ListDiff& diff, std::string_view oldFile) {
  auto count = [](size_t n) { return FormatInteger(static_cast<int64_t>(n)); };
  return "与 " + std::string(oldFile) + " 相比：新增 " + count(diff.added.size()) + "，删除 " +
         count(diff.removed.size()) + "，修改 " + count(diff.changed.size()) + "，移动 " + count(diff.moved.size()) +
         "，未变 " + count(diff.unchanged) + "；客户端需下载 " + FormatSize(*diff.downloadBytes);
}

DifferenceReport DiffReport(std::shared_ptr<const ListDiff> diff, const std::string& oldPath) {
  DifferenceReport report;
  report.caption = "比较列表 - " + oldPath;
  report.summary = Summary(*diff, LastPathComponent(oldPath));
  report.kinds = {"新增", "删除", "修改", "移动"};
  report.showsBytes = true;
  report.rows.reserve(diff->added.size() + diff->removed.size() + diff->changed.size() + diff->moved.size());
  for (const FileEntry& row : diff->added) report.rows.push_back({kAdded, row.FileName, row.MD5, row.Size});
  // Removed and moved rows end in 0, while added and changed rows carry the size of the new file.
  for (const FileEntry& row : diff->removed) report.rows.push_back({kRemoved, row.FileName, row.MD5, 0});
  for (const ChangedFile& file : diff->changed) {
    report.rows.push_back({kChanged, file.name, ChangeDetail(file), file.newSize});
  }
  for (const MovedFile& file : diff->moved) {
    report.rows.push_back({kMoved, file.newName, "由 " + file.oldName + " 移动", 0});
  }
  // Capturing the shared pointer by value lets the diff outlive this call, for as long as the
  // report or a copy of the closure exists. The JSON is made only when an export asks for it.
  report.exportText = [diff] { return FormatDiffJson(*diff); };
  report.exportName = "ListDiff.json";
  return report;
}

}  // namespace

void CompareListsCommand(AppState& state, UiPort& port) {
  if (RefuseWhileBusy(state, port, WindowId::Main)) return;
  const std::string path = port.ShowOpenFileDialog(ListFileDialog("选择要比较的列表"));
  if (path.empty()) return;

  // The read and the diff run while the windows keep painting. The rows stay as they are
  // meanwhile: the main window is disabled, and the job keeps the find window's
  // replacements out.
  JobScope job(state, Job::Compare);
  const std::vector<FileEntry>& newRows = state.entries.Rows();
  std::optional<ListReadError> error;
  std::optional<DifferenceReport> report;
  port.RunWhileBusy("正在比较列表…", [&] {
    std::vector<FileEntry> oldRows;
    error = ReadListRows(path, oldRows);
    if (error) return;
    auto diff = std::make_shared<ListDiff>(DiffLists(oldRows, newRows));
    // The old entries are dropped before the report's rows are built, so a large list is not held
    // beside them.
    oldRows = {};
    // Without a download total the report stays unset, and with error unset too the code below
    // shows the message about sizes out of range.
    if (diff->downloadBytes) report = DiffReport(std::move(diff), path);
  });
  // Ended here rather than at the end of the scope, so that the job is over before a message or
  // the report is shown.
  job.End();
  if (error) {
    port.ShowMessage(WindowId::Main, ListReadMessage(*error), error->Broken() ? "打开终止" : "错误",
                     MessageIcon::Error);
  } else if (!report) {
    port.ShowMessage(WindowId::Main, "要下载的文件大小相加超出了可以表示的范围，当前列表中有错误的大小。", "错误",
                     MessageIcon::Error);
  } else {
    port.ShowDifferences(std::move(*report));
  }
}

}  // namespace tarvelo
