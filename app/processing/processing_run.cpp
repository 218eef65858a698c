#include "app/processing/processing_run.h"

#include "common/text.h"
#include "model/job.h"
#include "model/size_text.h"
#include "scan/own_files.h"
#include "app/processing/run_warning.h"
#include "scan/scan_run.h"
#include "app/processing/tool_cache.h"

namespace tarvelo {
namespace {

// The window's side of the scan: status and pumps through the port, rows into the list
// as they come, and what the warning box names gathered in troubles.
class ProcessingReport : public ScanReport {
 public:
  ProcessingReport(AppState& state, UiPort& port, RunTroubles& troubles)
      : state_(state), port_(port), troubles_(troubles) {}

  void SetStatusText(std::string_view text) override { port_.SetStatusText(text); }
  void SetProgress(const WorkProgress& progress) override { port_.SetProgress(progress); }
  bool Pump() override { return port_.Pump(); }

  void SkippedSpecialFile(const SourceFile& file) override { troubles_.skippedSpecial.push_back(file.relativeName); }
  void UnreadableFolder(const SourceFile& folder) override {
    troubles_.unreadableFolders.push_back(folder.relativeName);
  }
  void RowStarting(const std::string& name) override { port_.SetStatusText("正在处理:" + name); }
  void UnreadableFile(const std::string& name) override { troubles_.unreadable.push_back(name); }
  void OutsideRoot(const std::string& name) override { troubles_.outsideRoot.push_back(name); }
  void RowDone(const FileEntry& row) override {
    state_.entries.AppendEntry(FileEntry{row.FileName, row.MD5, row.Size, FormatSize(row.Size)});
  }

 private:
  AppState& state_;
  UiPort& port_;
  RunTroubles& troubles_;
};

}  // namespace

DigestCounts ProcessSources(AppState& state, UiPort& port, const std::vector<std::string>& sources,
                            const std::string& rootText, int jobs, const std::optional<std::string>& cacheFolder) {
  JobScope job(state, Job::Processing);
  EditStep step(state.entries, EditKind::Processing, port.StatusText());
  if (state.entries.RowCount() > 0 &&
      port.AskYesNo(WindowId::Main, "是否清空列表数据重新开始？", "清空列表", MessageIcon::Question,
                    /*focusNo=*/true)) {
    state.entries.DeleteAllRows();
  }

  ScanRequest request;
  request.sources = sources;
  request.root = rootText;
  request.jobs = jobs;
  request.countBytes = true;  // for the status bar's progress from its first figure
  if (cacheFolder) {
    request.cache.file = ToolCacheFile(*cacheFolder, rootText);
    // The cache folder may lie inside the tree, as a user's profile does.
    request.leaveOut = MatchesOwnFiles({request.cache.file});
  }
  RunTroubles troubles;
  ProcessingReport report(state, port, troubles);
  const ScanResult result = RunScan(request, report);
  port.SetProgress({});  // the run's figures go with it, however it ended
  const bool going = !result.stopped && port.Pump();

  if (going) port.AutoFitColumns();
  job.End();
  if (going) {
    port.SetStatusText("处理完成，列表共有" + FormatInteger(state.entries.RowCount()) + "条数据。");
    // The status alone once called a run with unusable rows a success.
    if (troubles.Any()) port.ShowMessage(WindowId::Main, FormatRunWarning(troubles), "提示", MessageIcon::Warning);
  }
  return result.digests;
}

}  // namespace tarvelo
