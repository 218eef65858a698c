// A modal box that nobody answers would hold a window test until ctest's timeout and
// take every later test with it. The watchdog fails the running test with the box's
// caption and text, then closes the box, so the run goes on and says why.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/utf8.h"

namespace {

using Clock = std::chrono::steady_clock;

// Well above the few milliseconds a test takes to answer a box it expects.
constexpr auto kBoxLimit = std::chrono::seconds(20);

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
        if (Clock::now() - since < kBoxLimit) continue;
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

// Kept out of the suite; run it once with --gtest_also_run_disabled_tests to see the
// watchdog report the box and the run go on.
TEST(ModalWatchdogTest, DISABLED_UnansweredBoxFailsWithItsText) {
  MessageBoxW(nullptr, L"nobody answers this", L"left open", MB_YESNO);
}

}  // namespace
