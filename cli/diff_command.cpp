#include <limits>
#include <ostream>

#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "cli/command_line.h"
#include "cli/command_usage.h"
#include "cli/list_io.h"
#include "cli/terminal_text.h"
#include "common/text.h"
#include "listfile/list_diff.h"
#include "listfile/list_diff_json.h"
#include "model/size_text.h"

namespace tarvelo::cli {
namespace {

// Differences are exit status 1, so errors have 2 here.
constexpr int kDiffError = 2;

// Needs diff.downloadBytes to hold a value, as FormatDiffJson does. The summary line is printed
// even when nothing differs.
void PrintDiffLines(const ListDiff& diff, std::ostream& out) {
  for (const FileEntry& row : diff.added) out << "added " << ShownText(row.FileName) << '\n';
  for (const FileEntry& row : diff.removed) out << "removed " << ShownText(row.FileName) << '\n';
  for (const MovedFile& file : diff.moved) {
    // A moved line holds two names around " -> ", so these go through QuotedWhereNeeded, unlike
    // the single name on the other lines.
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
