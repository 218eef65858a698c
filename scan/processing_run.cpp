#include "scan/processing_run.h"

#include "common/text.h"
#include "scan/feature_digest.h"
#include "model/job.h"
#include "model/size_text.h"
#include "scan/run_warning.h"
#include "scan/source_walk.h"

namespace tarvelo {
namespace {

// Digests one file and appends its row. A file that cannot be read still gets a row
// with an empty digest and size 0; it is noted in troubles, as is a file outside the
// root, whose row keeps its full path. False when the program is closing.
bool AppendFileRow(AppState& state, UiPort& port, const SourceFile& file, const std::string& rootText,
                   RunTroubles& troubles) {
  port.SetStatusText("正在处理:" + file.relativeName);
  if (!port.Pump()) return false;

  bool closing = false;
  int64_t size = 0;
  std::string digest = ComputeFeatureDigest(file.fullPath, std::nullopt, &size, [&port, &closing] {
    closing = !port.Pump();
    return !closing;
  });
  if (closing) return false;
  if (digest.empty()) {
    size = 0;
    troubles.unreadable.push_back(file.relativeName);
  }
  if (!IsInsideRoot(file.fullPath, rootText)) troubles.outsideRoot.push_back(file.relativeName);
  state.entries.AppendEntry(FileEntry{file.relativeName, digest, size, FormatSize(size)});
  return port.Pump();
}

}  // namespace

void ProcessSources(AppState& state, UiPort& port, const std::vector<std::string>& sources,
                    const std::string& rootText) {
  JobScope job(state, Job::Processing);
  if (state.entries.RowCount() > 0 &&
      port.AskYesNo(WindowId::Main, "是否清空列表数据重新开始？", "清空列表", MessageIcon::Question,
                    /*focusNo=*/true)) {
    state.entries.DeleteAllRows();
  }

  RunTroubles troubles;
  auto appendRow = [&](const SourceFile& file) { return AppendFileRow(state, port, file, rootText, troubles); };
  bool going = true;
  for (const std::string& source : sources) {
    going = WalkSource(source, rootText, appendRow) && port.Pump();
    if (!going) break;
  }

  if (going) port.AutoFitColumns();
  job.End();
  if (going) {
    port.SetStatusText("处理完成，列表共有" + FormatInteger(state.entries.RowCount()) + "条数据。");
    // The status alone once called a run with unusable rows a success.
    if (troubles.Any()) port.ShowMessage(WindowId::Main, FormatRunWarning(troubles), "提示", MessageIcon::Warning);
  }
}

}  // namespace tarvelo
