// A modal box that nobody answers would hold a window test until ctest's timeout and
// take every later test with it. The watchdog fails the running test with the box's
// caption and text, then closes the box, so the run goes on and says why.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "common/utf8.h"

namespace {

using Clock = std::chrono::steady_clock;

// Well above the few milliseconds a test takes to answer a box it expects; the
// watchdog's own test lowers it while it runs.
std::atomic<std::chrono::milliseconds::rep> g_boxLimit{std::chrono::milliseconds(std::chrono::seconds(20)).count()};

struct OpenBoxes {
  std::map<HWND, Clock::time_point> firstSeen;
  std::map<HWND, Clock::time_point> stillOpen;
};

BOOL CALLBACK NoteBox(HWND hwnd, LPARAM boxes) {
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  if (process == GetCurrentProcessId() && wcscmp(name, L"#32770") == 0 && IsWindowVisible(hwnd)) {
    auto& open = *reinterpret_cast<OpenBoxes*>(boxes);
    auto seen = open.firstSeen.find(hwnd);
    open.stillOpen[hwnd] = seen == open.firstSeen.end() ? Clock::now() : seen->second;
  }
  return TRUE;
}

std::string WindowText(HWND hwnd) {
  wchar_t text[2048] = {};
  GetWindowTextW(hwnd, text, 2048);
  return tarvelo::WideToUtf8(text);
}

class ModalWatchdog : public ::testing::Environment {
 public:
  void SetUp() override { thread_ = std::thread([this] { Watch(); }); }
  void TearDown() override {
    stop_ = true;
    thread_.join();
  }

 private:
  void Watch() {
    OpenBoxes boxes;
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      boxes.stillOpen.clear();
      EnumWindows(NoteBox, reinterpret_cast<LPARAM>(&boxes));
      boxes.firstSeen.swap(boxes.stillOpen);
      for (auto& [box, since] : boxes.firstSeen) {
        if (Clock::now() - since < std::chrono::milliseconds(g_boxLimit.load())) continue;
        // A message box keeps its text in the static control 0xFFFF.
        std::string report = "modal box left open: caption \"" + WindowText(box) + "\", text \"" +
                             WindowText(GetDlgItem(box, 0xFFFF)) + "\"";
        std::fprintf(stderr, "%s\n", report.c_str());
        ADD_FAILURE() << report;
        // Every button of a message box, and a file dialog, ends on IDCANCEL.
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        since = Clock::now();
      }
    }
  }

  std::thread thread_;
  std::atomic<bool> stop_{false};
};

const auto* const kWatchdog = ::testing::AddGlobalTestEnvironment(new ModalWatchdog);

class ScopedBoxLimit {
 public:
  explicit ScopedBoxLimit(std::chrono::milliseconds limit) : saved_(g_boxLimit.exchange(limit.count())) {}
  ~ScopedBoxLimit() { g_boxLimit = saved_; }
  ScopedBoxLimit(const ScopedBoxLimit&) = delete;
  ScopedBoxLimit& operator=(const ScopedBoxLimit&) = delete;

 private:
  std::chrono::milliseconds::rep saved_;
};

// Ends the box with a button other than Cancel when the watchdog has not closed it within
// a limit well past its own, so a watchdog that cannot close a box fails its test (by the
// answer) instead of hanging the suite.
class FallbackCloser {
 public:
  explicit FallbackCloser(const wchar_t* caption)
      : thread_([this, caption] {
          std::unique_lock lock(mutex_);
          if (ended_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) return;
          while (!ended_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; })) {
            const HWND box = FindWindowW(L"#32770", caption);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            PostMessageW(box, WM_COMMAND, IDYES, 0);
          }
        }) {}
  ~FallbackCloser() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    thread_.join();
  }
  FallbackCloser(const FallbackCloser&) = delete;
  FallbackCloser& operator=(const FallbackCloser&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;  // last: it starts once the members it uses exist
};

// The watchdog's failure, raised on its own thread, is caught here as the one failure
// this test expects; it closes the box with Cancel, so MessageBoxW returns and the run
// goes on.
TEST(ModalWatchdogTest, UnansweredBoxFailsWithItsTextAndIsClosed) {
  ScopedBoxLimit limit(std::chrono::milliseconds(500));
  for (UINT buttons : {MB_OK, MB_YESNO, MB_OKCANCEL}) {
    SCOPED_TRACE(buttons);
    int answer = 0;
    {
      FallbackCloser fallback(L"left open");
      EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
          answer = MessageBoxW(nullptr, L"nobody answers this", L"left open", buttons),
          "modal box left open: caption \"left open\", text \"nobody answers this\"");
    }
    EXPECT_EQ(answer, IDCANCEL);
  }
}

}  // namespace
