// The program-wide state: one instance, alive for the whole run, never saved.
#pragma once

#include <string>
#include <vector>

#include "model/entry_list.h"

namespace tarvelo {

// The loops over the list that let window events run between rows. Only one runs at a
// time: while one does, the commands that would change or replace the list are refused.
enum class Job { None, Load, Save, Processing, TextExport, Cleanup, ReplaceAll, Delete, Verify, Compare };

struct AppState {
  EntryList entries;
  bool SaveAsRequested = false;
  Job RunningJob = Job::None;
  // The user asked the running job to stop (Esc during 校验文件夹…); the job that can be
  // stopped so clears it when it starts and when it ends.
  bool CancelRequested = false;
  std::string CurrentListPath;
  std::vector<std::string> PendingSources;  // full paths for the next processing window
  int FindStartIndex = 0;
  int FindReplaceTab = 0;  // 0 find, 1 replace
  // What 签名列表… was given last, offered again the next time.
  std::string SigningKeyPath;
  std::string SigningVersion;
  std::string SigningExpiresInDays;

  bool Busy() const { return RunningJob != Job::None; }
  // The rows differ from the list last saved or opened, as the history tells.
  bool ListModified() const { return entries.Modified(); }
};

}  // namespace tarvelo
