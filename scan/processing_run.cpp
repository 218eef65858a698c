#include "scan/processing_run.h"

#include "common/text.h"
#include "scan/feature_digest.h"
#include "model/job.h"
#include "model/size_text.h"
#include "scan/source_walk.h"

namespace tarvelo {
namespace {

// Digests one file and appends its row. A file that cannot be opened still gets a
// row with an empty digest and size 0. False when the program is closing.
bool AppendFileRow(AppState& state, UiPort& port, const SourceFile& file) {
  port.SetStatusText("正在处理:" + file.relativeName);
  if (!port.Pump()) return false;

  bool closing = false;
  int64_t size = 0;
  std::string digest = ComputeFeatureDigest(file.fullPath, std::nullopt, &size, [&port, &closing] {
    closing = !port.Pump();
    return !closing;
  });
  if (closing) return false;
  if (digest.empty()) size = 0;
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

  auto appendRow = [&state, &port](const SourceFile& file) { return AppendFileRow(state, port, file); };
  bool going = true;
  for (const std::string& source : sources) {
    going = WalkSource(source, rootText, appendRow) && port.Pump();
    if (!going) break;
  }

  if (going) port.AutoFitColumns();
  job.End();
  if (going) {
    port.SetStatusText("处理完成，列表共有" + FormatInteger(state.entries.RowCount()) + "条数据。");
  }
}

}  // namespace tarvelo
