// How long work tells whoever started it how far it has come, and hears whether to go
// on: the tool's windows, the console's progress line and the tests' scripts each
// implement it. Every loop over many rows or files takes one.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarvelo {

struct WorkProgress {
  int64_t done = 0;  // rows or files finished
  int64_t total = 0;
  int64_t bytesDone = 0;  // for work that reads files; 0 otherwise
  int64_t bytesTotal = 0;
  // The files are still being found: done counts those found so far, total is not known.
  bool walking = false;
};

class WorkReport {
 public:
  virtual ~WorkReport() = default;

  // A line for a status bar.
  virtual void SetStatusText(std::string_view text) { (void)text; }
  virtual void SetProgress(const WorkProgress& progress) { (void)progress; }
  // Lets pending events run. Returns false once the work must stop (the program is
  // closing, or the user cancelled): a loop that sees it stops at once.
  virtual bool Pump() { return true; }
};

}  // namespace tarvelo
