// Advanced cleanup: removes rows in bulk by extension and, optionally, by size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/app_state.h"
#include "model/ui_port.h"
#include "common/work_report.h"

namespace tarvelo {

enum class CleanupMode { Delete, Keep };

// What the cleanup window's controls hold; the defaults are the window's initial state.
struct CleanupSettings {
  CleanupMode mode = CleanupMode::Delete;
  std::string deleteList = "log;tmp;bak;ini";
  std::string keepList = "exe;dll;pak;dat;ocx;cfs";
  bool sizeFilter = false;
  int comparison = 0;  // 0 大于, 1 小于, 2 等于
  std::string amountText = "1";
  int unit = 3;  // 0 B, 1 KB, 2 MB, 3 GB
};

// Every piece before a ';' is an entry, empty ones too; the piece after the last ';'
// only when it is not empty. Nothing is trimmed.
std::vector<std::string> SplitExtensionList(std::string_view text);

// Amount times the unit's multiplier, saturating instead of overflowing; 0 for an
// unknown unit.
int64_t SizeThreshold(std::string_view amountText, int unit);

// Whether a row of this size falls under the size filter (which must be on); never
// for an unknown comparison or unit.
bool SizeFilterHolds(int64_t size, const CleanupSettings& settings);

// The 开始 button: a job, which does nothing while it runs and is refused while another
// runs. The size filter is read from settings for every row, as the
// controls stand at that moment, so settings must stay alive for the whole run. The
// window's report hears the rows visited out of all and pumps; an empty WorkProgress
// ends the run's progress, before its message. Messages go to the port.
void RunCleanup(AppState& state, UiPort& port, const CleanupSettings& settings, WorkReport& report);

// The close box and 取消: refused while a run is in progress.
bool CanCloseCleanupWindow(const AppState& state);

}  // namespace tarvelo
