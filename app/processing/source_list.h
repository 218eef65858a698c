// The processing window's sources: the model behind its list and root box, AddSources
// through which every way of adding passes, and the start of a run from it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/app_state.h"
#include "common/work_report.h"
#include "model/ui_port.h"

namespace tarvelo {

inline constexpr char kSourceTypeFile[] = "文件";
inline constexpr char kSourceTypeFolder[] = "文件夹";

struct SourceRow {
  std::string type;  // kSourceTypeFile or kSourceTypeFolder, decided when the row is added
  std::string path;  // the full path as received
};

struct SourceList {
  std::vector<SourceRow> rows;
  std::string rootText;  // the root box
};

// Adds full paths. A path equal to a listed one after folding A-Z is skipped, also
// when it came earlier among the same paths. For each added path: the row is appended, the root box becomes the path's
// parent folder, rowAdded (when given) lets the window show both, then progress pumps.
// Stops when a pump reports that the program is closing. Returns the number of rows
// added; the window fits its columns afterwards in any case.
int AddSources(SourceList& sources, WorkReport& progress, const std::vector<std::string>& paths,
               const std::function<void(int row)>& rowAdded = nullptr);

// The 开始处理 button. With no sources it says so and returns false, the window stays;
// while a job runs it is refused the same way. Otherwise it takes the paths and the root, calls closeWindow (which enables the main
// window and destroys the processing window, so nothing of it is touched afterwards),
// pumps once and runs the processing run; returns true.
bool StartProcessing(AppState& state, UiPort& port, const SourceList& sources,
                     const std::function<void()>& closeWindow);

}  // namespace tarvelo
