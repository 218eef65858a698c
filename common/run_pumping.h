// Work that asks the file system once per file and cannot pump itself (a walk, the
// stamps a cache is checked against: under Wine 20,000 files take seconds) runs on a
// thread of its own while the calling thread lets events run.
#pragma once

#include <atomic>
#include <functional>

#include "common/work_report.h"

namespace tarvelo {

// Runs work on its own thread and pumps report until it returns, calling waiting before
// each pump. False when a pump said stop meanwhile, which sets stopped at once so that
// work may end early; work, which holds the caller's data, is waited for all the same.
// Without a thread to be had, work runs here first.
bool RunPumping(WorkReport& report, const std::function<void()>& work, const std::function<void()>& waiting = {},
                std::atomic<bool>* stopped = nullptr);

}  // namespace tarvelo
