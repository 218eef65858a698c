// The program-wide state: one instance, alive for the whole run, never saved.
#pragma once

#include <string>
#include <vector>

#include "model/entry_list.h"

namespace tarvelo {

struct AppState {
  EntryList entries;  // EntryList
  bool ListModified = false;
  bool SaveAsRequested = false;
  bool ProcessingBusy = false;
  bool CleanupRunning = false;
  bool ExportRunning = false;
  std::string CurrentListPath;
  std::vector<std::string> PendingSources;  // full paths for the next processing window
  int FindStartIndex = 0;
  int FindReplaceTab = 0;  // 0 find, 1 replace
};

}  // namespace tarvelo
