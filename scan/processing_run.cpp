#include "scan/processing_run.h"

#include <chrono>

#include "common/text.h"
#include "model/job.h"
#include "model/size_text.h"
#include "scan/feature_digest.h"
#include "scan/lane_digest.h"
#include "scan/run_warning.h"
#include "scan/source_walk.h"

namespace tarvelo {
namespace {

// Short enough that the window never seems stuck while a large file is hashed.
constexpr auto kPumpInterval = std::chrono::milliseconds(30);

// Appends the rows in walk order while the workers hash ahead. A file that cannot be
// read still gets a row with an empty digest and size 0; it is noted in troubles, as
// is a file outside the root, whose row keeps its full path. False when the program
// is closing.
bool AppendRows(AppState& state, UiPort& port, const std::vector<SourceFile>& files, const std::string& rootText,
                int jobs, RunTroubles& troubles) {
  std::vector<std::string> paths;
  paths.reserve(files.size());
  for (const SourceFile& file : files) paths.push_back(file.fullPath);
  LaneDigestWork work(paths, kMebibyte);
  DigestWorkers workers(work, jobs);
  if (!workers.Started()) {
    // No thread to be had: the window's thread hashes, pumping between blocks.
    work.Work([&port] { return port.Pump(); });
    if (work.Stopped()) return false;
  }

  for (size_t i = 0; i < files.size(); ++i) {
    const SourceFile& file = files[i];
    port.SetStatusText("正在处理:" + file.relativeName);
    if (!port.Pump()) return false;
    while (!work.WaitFor(i, kPumpInterval)) {
      if (!port.Pump()) return false;
    }
    FileDigest result = work.Take(i);
    if (result.digest.empty()) {
      result.size = 0;
      troubles.unreadable.push_back(file.relativeName);
    }
    if (!IsInsideRoot(file.fullPath, rootText)) troubles.outsideRoot.push_back(file.relativeName);
    state.entries.AppendEntry(FileEntry{file.relativeName, std::move(result.digest), result.size, FormatSize(result.size)});
    if (!port.Pump()) return false;
  }
  return true;
}

}  // namespace

void ProcessSources(AppState& state, UiPort& port, const std::vector<std::string>& sources,
                    const std::string& rootText, int jobs) {
  JobScope job(state, Job::Processing);
  EditStep step(state.entries, EditKind::Processing, port.StatusText());
  if (state.entries.RowCount() > 0 &&
      port.AskYesNo(WindowId::Main, "是否清空列表数据重新开始？", "清空列表", MessageIcon::Question,
                    /*focusNo=*/true)) {
    state.entries.DeleteAllRows();
  }

  RunTroubles troubles;
  auto unreadableFolder = [&troubles](const SourceFile& folder) {
    troubles.unreadableFolders.push_back(folder.relativeName);
  };
  const std::vector<SourceFile> files = CollectSourceFiles(sources, rootText, nullptr, nullptr, jobs, unreadableFolder);
  bool going = files.empty() || AppendRows(state, port, files, rootText, jobs, troubles);
  going = going && port.Pump();

  if (going) port.AutoFitColumns();
  job.End();
  if (going) {
    port.SetStatusText("处理完成，列表共有" + FormatInteger(state.entries.RowCount()) + "条数据。");
    // The status alone once called a run with unusable rows a success.
    if (troubles.Any()) port.ShowMessage(WindowId::Main, FormatRunWarning(troubles), "提示", MessageIcon::Warning);
  }
}

}  // namespace tarvelo
