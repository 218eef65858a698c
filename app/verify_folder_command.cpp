/*
 * Compares a chosen folder with the list and shows the differences. VerifyFolderCommand copies the
 * rows, plans the check and loads the digest cache under RunPumping, then DigestPlannedRows
 * collects one digest per planned path while the window stays responsive. CompareVerify turns plan
 * and digests into findings, and MakeDifferenceReport joins these with their rows for display.
 * Rows, plan and digests are tied together by position, so their order must not change between the
 * steps. A cancel skips the comparison.
 */
#include "app/verify_folder_command.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "app/processing/tool_cache.h"
#include "common/run_pumping.h"
#include "model/job.h"
#include "model/size_text.h"
#include "scan/exclude_rules.h"
#include "scan/list_verify.h"
#include "update/folder_verify.h"

namespace tarvelo {
namespace {

// The kinds in the order the window's filter shows them; the last two only when they occur.
enum Kind { kMissing, kChanged, kExtra, kUnreadable, kCase, kDuplicate, kUnsafe, kKindCount };
// Indexed by Kind, so both must keep the same order.
constexpr std::array<std::string_view, kKindCount> kKindNames = {"缺失", "修改", "多余", "无法读取",
                                                                 "大小写不同", "重复", "不安全"};

// No finding leads to kCase: case differences arrive in a separate list and are counted on their
// own.
Kind KindOf(VerifyFinding finding) {
  switch (finding) {
    case VerifyFinding::Missing: return kMissing;
    case VerifyFinding::Changed: return kChanged;
    case VerifyFinding::Extra: return kExtra;
    case VerifyFinding::Unreadable: return kUnreadable;
    case VerifyFinding::Duplicate: return kDuplicate;
    case VerifyFinding::Unsafe: return kUnsafe;
  }
  return kUnreadable;
}

// The digests' side of the window: progress and pumps through the port, the cache's
// troubles unsaid, as in the processing run (they cost only reading the files).
class VerifyDigestReport : public ScanReport {
 public:
  explicit VerifyDigestReport(UiPort& port) : port_(port) {}
  void SetProgress(const WorkProgress& progress) override { port_.SetProgress(progress); }
  bool Pump() override { return port_.Pump(); }

 private:
  UiPort& port_;
};

// One digest per plan path; false once a pump said stop.
bool DigestPlannedRows(const std::vector<FileEntry>& rows, const VerifyPlan& plan, ScanDigests& digests,
                       UiPort& port, std::vector<FileDigest>& found) {
  // Sized up front, so found[i] belongs to plan.paths[i] throughout.
  found.resize(plan.paths.size());
  bool going = digests.Start();
  for (size_t i = 0; going && i < plan.paths.size(); ++i) {
    // Paths and rows are numbered differently, as not every row needs a digest; plan.rows leads
    // from a path back to its row.
    port.SetStatusText("正在校验:" + rows[plan.rows[i]].FileName);
    // The digest is taken only if both the wait and the pump say to go on, so a cancel during
    // either ends the loop.
    going = digests.WaitFor(i) && port.Pump();
    if (going) found[i] = digests.Take(i);
  }
  if (going) digests.Finish();
  return going;
}

std::string ChangeDetail(const FileEntry& row, const FileDigest& found) {
  std::string detail = row.MD5 + " → " + found.Hex();
  // Sizes are added only when they differ, since a change can keep the length.
  if (row.Size != found.size) detail += "（" + FormatSize(row.Size) + " → " + FormatSize(found.size) + "）";
  return detail;
}

std::string Summary(const VerifyReport& report, const std::array<size_t, kKindCount>& counts,
                    const std::vector<int>& shown) {
  const std::string matched = std::to_string(report.matched) + " 个文件一致";
  // Names that differ only in case do not spoil a full match, but they are still mentioned.
  if (report.AllMatch()) {
    std::string text = "校验完成，文件夹与列表一致：" + matched;
    if (counts[kCase] > 0) text += "，" + std::to_string(counts[kCase]) + " 个" + std::string(kKindNames[kCase]);
    return text + "。";
  }
  std::string text = "校验完成：" + matched;
  for (int kind : shown) text += "，" + std::to_string(counts[kind]) + " 个" + std::string(kKindNames[kind]);
  return text + "。";
}

DifferenceReport MakeDifferenceReport(const std::vector<FileEntry>& rows, const VerifyPlan& plan,
                                      const std::vector<FileDigest>& found, VerifyReport report,
                                      const std::string& root) {
  std::array<size_t, kKindCount> counts{};
  std::vector<std::pair<Kind, DifferenceRow>> listed;
  listed.reserve(report.differences.size() + report.caseMatches.size());
  // The kind index in the row stays 0 for now, because the position in the filter is known only
  // after everything has been counted.
  auto list = [&](const VerifyDifference& difference, std::string detail, int64_t bytes) {
    const Kind kind = KindOf(difference.finding);
    ++counts[kind];
    listed.emplace_back(kind, DifferenceRow{0, difference.name, std::move(detail), bytes});
  };
  // The rows' differences come first, one for each row that is neither left out nor
  // matched, in list order (CompareVerify): walking the rows beside them gives each its
  // row and digest.
  size_t next = 0;
  // Moves on for each row with a digest, also for matching ones, while next moves only for rows
  // with a difference. With a matching row, an excluded row and a changed row, the third uses
  // found[1] and differences[0].
  size_t digested = 0;
  for (size_t i = 0; i < rows.size() && next < report.differences.size(); ++i) {
    if (plan.checks[i] == RowCheck::Excluded) continue;
    const FileDigest* digest = nullptr;
    if (plan.checks[i] == RowCheck::Digest) {
      digest = &found[digested++];
      // The same test has to decide here as in CompareVerify, or the later rows would be paired
      // with the wrong differences.
      if (digest->Is(rows[i].MD5) && digest->size == rows[i].Size) continue;
    }
    const VerifyDifference& difference = report.differences[next++];
    switch (difference.finding) {
      // Reads the digest, which is set only for rows checked by digest; the other findings do
      // without it.
      case VerifyFinding::Changed: list(difference, ChangeDetail(rows[i], *digest), rows[i].Size); break;
      case VerifyFinding::Missing: list(difference, {}, rows[i].Size); break;
      default: list(difference, {}, 0); break;
    }
  }
  // What remains belongs to no row, such as extra files, and so has no listed size.
  for (; next < report.differences.size(); ++next) list(report.differences[next], {}, 0);
  for (const CaseMatch& match : report.caseMatches) {
    ++counts[kCase];
    listed.emplace_back(kCase, DifferenceRow{0, match.rowName, match.fileName, 0});
  }

  std::vector<int> shownKinds;
  std::array<int, kKindCount> indexOf{};
  DifferenceReport shown;
  for (int kind = 0; kind < kKindCount; ++kind) {
    // The first five kinds are shown even at zero; the last two need at least one entry.
    if (kind >= kDuplicate && counts[kind] == 0) continue;
    // Leaving out a kind shifts those after it: without duplicates, kUnsafe is 6 in the enum but 5
    // in the filter.
    indexOf[kind] = static_cast<int>(shown.kinds.size());
    shown.kinds.emplace_back(kKindNames[kind]);
    shownKinds.push_back(kind);
  }
  shown.rows.reserve(listed.size());
  for (auto& [kind, row] : listed) {
    row.kind = indexOf[kind];
    shown.rows.push_back(std::move(row));
  }
  shown.caption = "校验文件夹 - " + root;
  // Has to come before report is moved into the export callback below.
  shown.summary = Summary(report, counts, shownKinds);
  const size_t rowCount = rows.size();
  // The callback owns the report and builds the JSON when called, so it does not depend on this
  // function's locals.
  shown.exportText = [report = std::move(report), rowCount] { return VerifyJson(report, rowCount); };
  shown.exportName = "VerifyReport.json";
  return shown;
}

}  // namespace

DigestCounts VerifyFolderCommand(AppState& state, UiPort& port, int jobs,
                                 const std::optional<std::string>& cacheFolder) {
  if (RefuseWhileBusy(state, port, WindowId::Main)) return {};
  if (state.entries.RowCount() == 0) {
    port.ShowMessage(WindowId::Main, "列表中没有数据。", "提示", MessageIcon::Information);
    return {};
  }
  const std::string root = port.ShowFolderDialog(WindowId::Main, "请选择要校验的文件夹");
  if (root.empty()) return {};

  JobScope job(state, Job::Verify);
  // Cleared at the start and again at the end, so a cancel affects no run but the one it was meant
  // for.
  state.CancelRequested = false;
  // A copy: the rows are read again after the pumps, whatever a handler did to the list.
  const std::vector<FileEntry> rows = state.entries.Rows();
  std::optional<std::string> listFile;
  if (!state.CurrentListPath.empty()) listFile = state.CurrentListPath;
  DigestCacheUse cache;
  if (cacheFolder) cache.file = ToolCacheFile(*cacheFolder, root);

  port.SetStatusText("正在校验:" + root);
  ExcludeRules noExcludes({}, {});
  VerifyPlan plan;
  VerifyDigestReport report(port);
  // Empty at first, because the digests need the paths of a plan that is made inside the pumping
  // call.
  std::optional<ScanDigests> digests;
  bool going = RunPumping(port, [&] {
    // The list and cache files are handed over as files to leave out, since either may lie inside
    // the checked folder.
    plan = PlanVerify(rows, root, /*findExtra=*/true, noExcludes, VerifyLeaveOut(root, {listFile, cache.file}));
    digests.emplace(plan.paths, cache, LoadDigestCache(cache), jobs, /*countBytes=*/true, report);
  });
  std::vector<FileDigest> found;
  going = going && DigestPlannedRows(rows, plan, *digests, port, found);
  // Read before the cancel check, so a cancelled run also returns its counts.
  const DigestCounts counts = digests->Counts();
  port.SetProgress(WorkProgress{});
  // Ended early, so the results are shown after the job is over and not while it still blocks
  // other commands.
  job.End();
  state.CancelRequested = false;
  if (!going) {
    port.SetStatusText("校验已取消。");
    return counts;
  }
  DifferenceReport shown = MakeDifferenceReport(rows, plan, found, CompareVerify(rows, plan, found), root);
  // The summary is copied to the status line before shown is moved away.
  port.SetStatusText(shown.summary);
  port.ShowDifferences(std::move(shown));
  return counts;
}

}  // namespace tarvelo
