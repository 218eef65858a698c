#include "common/run_pumping.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace tarvelo {
namespace {

constexpr auto kPumpInterval = std::chrono::milliseconds(30);

}  // namespace

bool RunPumping(WorkReport& report, const std::function<void()>& work, const std::function<void()>& waiting,
                std::atomic<bool>* stopped) {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::thread thread;
  try {
    thread = std::thread([&] {
      work();
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
      finished.notify_one();
    });
  } catch (const std::system_error&) {
    work();
    return report.Pump();
  }
  bool going = true;
  std::unique_lock<std::mutex> lock(mutex);
  while (!finished.wait_for(lock, kPumpInterval, [&done] { return done; })) {
    lock.unlock();
    if (going && waiting) waiting();
    if (going) going = report.Pump();
    if (!going && stopped) *stopped = true;
    lock.lock();
  }
  lock.unlock();
  thread.join();
  return going && report.Pump();
}

}  // namespace tarvelo
