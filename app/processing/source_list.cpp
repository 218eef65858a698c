#include "app/processing/source_list.h"

#include <algorithm>

#include "common/file_system.h"
#include "common/text.h"
#include "model/job.h"
#include "app/processing/processing_run.h"
#include "app/processing/tool_cache.h"
#include "scan/scan_sources.h"

namespace tarvelo {
namespace {

bool IsListed(const SourceList& sources, const std::string& path) {
  return std::any_of(sources.rows.begin(), sources.rows.end(),
                     [&path](const SourceRow& row) { return IsSameSource(row.path, path); });
}

}  // namespace

int AddSources(SourceList& sources, WorkReport& progress, const std::vector<std::string>& paths,
               const std::function<void(int row)>& rowAdded) {
  int added = 0;
  for (const std::string& path : paths) {
    if (IsListed(sources, path)) continue;
    // A path that does not exist is listed as a folder; the run then finds nothing in it.
    bool folder = IsDirectory(path) || !PathExists(path);
    sources.rows.push_back(SourceRow{folder ? kSourceTypeFolder : kSourceTypeFile, path});
    sources.rootText = ProposedRoot(path);
    ++added;
    if (rowAdded) rowAdded(static_cast<int>(sources.rows.size()) - 1);
    if (!progress.Pump()) break;
  }
  return added;
}

bool StartProcessing(AppState& state, UiPort& port, const SourceList& sources,
                     const std::function<void()>& closeWindow) {
  if (sources.rows.empty()) {
    port.ShowMessage(WindowId::Processing, "请拖入或打开需要处理的文件或文件夹。", "错误", MessageIcon::Error);
    return false;
  }
  if (RefuseWhileBusy(state, port, WindowId::Processing)) return false;
  // Busy from here: the pump between the window's close and the run lets commands run.
  JobScope job(state, Job::Processing);
  std::vector<std::string> paths;
  paths.reserve(sources.rows.size());
  for (const SourceRow& row : sources.rows) paths.push_back(row.path);
  // Copies: closing the window may destroy the model they came from.
  std::string rootText = sources.rootText;
  closeWindow();
  if (!port.Pump()) return true;
  ProcessSources(state, port, paths, rootText, DefaultDigestJobs(), ToolCacheFolder());
  return true;
}

}  // namespace tarvelo
