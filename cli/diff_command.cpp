#include <limits>
#include <ostream>

#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "cli/command_line.h"
#include "cli/json_output.h"
#include "cli/command_usage.h"
#include "cli/list_io.h"
#include "cli/terminal_text.h"
#include "common/text.h"
#include "listfile/list_diff.h"
#include "model/size_text.h"

namespace tarvelo::cli {
namespace {

// Differences are exit status 1, so errors have 2 here.
constexpr int kDiffError = 2;

JsonValue RowJson(const FileEntry& row) {
  return {{"file_name", row.FileName}, {"md5", row.MD5}, {"size", row.Size}};
}

std::string FormatDiffJson(const ListDiff& diff) {
  JsonValue document;
  document["added"] = JsonValue::array();
  for (const FileEntry& row : diff.added) document["added"].push_back(RowJson(row));
  document["removed"] = JsonValue::array();
  for (const FileEntry& row : diff.removed) document["removed"].push_back(RowJson(row));
  document["moved"] = JsonValue::array();
  for (const MovedFile& file : diff.moved) {
    document["moved"].push_back({{"old_file_name", file.oldName},
                                 {"new_file_name", file.newName},
                                 {"md5", file.MD5},
                                 {"size", file.size}});
  }
  document["changed"] = JsonValue::array();
  for (const ChangedFile& file : diff.changed) {
    document["changed"].push_back({{"file_name", file.name},
                                   {"old_md5", file.oldMD5},
                                   {"new_md5", file.newMD5},
                                   {"old_size", file.oldSize},
                                   {"new_size", file.newSize}});
  }
  document["summary"] = {{"added", diff.added.size()},
                         {"removed", diff.removed.size()},
                         {"moved", diff.moved.size()},
                         {"changed", diff.changed.size()},
                         {"unchanged", diff.unchanged},
                         {"download_bytes", *diff.downloadBytes}};
  return JsonText(document);
}

void PrintDiffLines(const ListDiff& diff, std::ostream& out) {
  for (const FileEntry& row : diff.added) out << "added " << ShownText(row.FileName) << '\n';
  for (const FileEntry& row : diff.removed) out << "removed " << ShownText(row.FileName) << '\n';
  for (const MovedFile& file : diff.moved) {
    out << "moved " << QuotedWhereNeeded(file.oldName) << " -> " << QuotedWhereNeeded(file.newName) << '\n';
  }
  for (const ChangedFile& file : diff.changed) out << "changed " << ShownText(file.name) << '\n';
  out << "summary: " << diff.added.size() << " added, " << diff.removed.size() << " removed, " << diff.moved.size()
      << " moved, " << diff.changed.size() << " changed, " << diff.unchanged << " unchanged, "
      << FormatInteger(*diff.downloadBytes) << " bytes to download (" << FormatSize(*diff.downloadBytes) << ")\n";
}

}  // namespace

int RunDiffCommand(const std::vector<std::string>& args, CliContext& context) {
  std::vector<std::string> lists;
  bool json = false;
  const CommandSyntax syntax{"diff", kDiffUsage, {FlagOption("--json", json)}};
  if (!ParseCommandLine(args, syntax, lists, context.err)) return kDiffError;
  if (std::string problem = PositionalsProblem(lists, {"OLD", "NEW"}); !problem.empty()) {
    ReportUsageError(context.err, "diff", problem, kDiffUsage);
    return kDiffError;
  }
  if (lists[0] == kStandardStream && lists[1] == kStandardStream) {
    ReportProblem(context.err, "diff", "standard input (-) holds one list; name a file for the other");
    return kDiffError;
  }
  EntryList oldList, newList;
  if (!ReadListFile(lists[0], oldList, "diff", context) || !ReadListFile(lists[1], newList, "diff", context)) {
    return kDiffError;
  }
  ListDiff diff = DiffLists(oldList.Rows(), newList.Rows());
  if (!diff.downloadBytes) {
    context.err << "tarvelo-cli diff: the sizes to download from " << lists[1] << " add up past "
                << std::numeric_limits<int64_t>::max() << " bytes; a size in that list is wrong\n";
    return kDiffError;
  }
  if (json) {
    context.out << FormatDiffJson(diff);
  } else {
    PrintDiffLines(diff, context.out);
  }
  return diff.Equal() ? kExitOk : kExitFailure;
}

}  // namespace tarvelo::cli
