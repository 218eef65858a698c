// One job at a time: the scope that marks a job as running, and the refusal of a
// command that arrives while one runs.
#pragma once

#include <string_view>

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

inline constexpr std::string_view kBusyMessage = "正在处理中，请稍后再试。";
inline constexpr std::string_view kBusyCaption = "操作终止";

// Marks job as running until End or the end of the scope. A scope opened while a job
// runs belongs to that job (the open command's load is part of the open) and leaves
// the state alone.
class JobScope {
 public:
  JobScope(AppState& state, Job job) : state_(state), owns_(!state.Busy()) {
    if (owns_) state_.RunningJob = job;
  }
  ~JobScope() { End(); }
  JobScope(const JobScope&) = delete;
  JobScope& operator=(const JobScope&) = delete;

  void End() {
    if (owns_) state_.RunningJob = Job::None;
    owns_ = false;
  }

 private:
  AppState& state_;
  bool owns_;
};

// True when a job is running; the user, who asked in the window owner, has then been told.
bool RefuseWhileBusy(const AppState& state, UiPort& port, WindowId owner);

}  // namespace tarvelo
