// The least rate a transfer must keep, over windows one after the other, as the WinHTTP
// transport measures it in its read loop (libcurl has the same limit built in).
#include <gtest/gtest.h>

#include <vector>

#include "update/http_download.h"

namespace tarvelo {
namespace {

struct Arrival {
  int64_t ms;
  int64_t totalBytes;
};

// The time of the first arrival at which the rate is found too low; -1 when it never is.
int64_t TrippedAt(const std::vector<Arrival>& arrivals, const HttpLimits& limits) {
  RateWindow window;
  for (const Arrival& arrival : arrivals) {
    if (!KeepsRate(window, arrival.ms, arrival.totalBytes, limits)) return arrival.ms;
  }
  return -1;
}

std::vector<Arrival> Steady(int64_t everyMs, int64_t bytesEach, int64_t untilMs) {
  std::vector<Arrival> arrivals;
  for (int64_t ms = everyMs, total = bytesEach; ms <= untilMs; ms += everyMs, total += bytesEach) {
    arrivals.push_back({ms, total});
  }
  return arrivals;
}

TEST(HttpRate, ADripTripsWithinTwoWindowsAndASteadyLinkNever) {
  HttpLimits limits;
  limits.stallSeconds = 2;
  limits.minBytesPerSecond = 1024;
  struct Case {
    const char* what;
    std::vector<Arrival> arrivals;
    int64_t trippedAt;
  };
  std::vector<Arrival> burstThenDrip = {{100, 1 << 20}};
  for (const Arrival& a : Steady(800, 1, 20000)) burstThenDrip.push_back({2100 + a.ms, (1 << 20) + a.totalBytes});
  const Case cases[] = {
      {"one byte every 0.8 s", Steady(800, 1, 20000), 2400},
      {"just the rate, in pieces of 512 bytes", Steady(500, 512, 60000), -1},
      {"a little below the rate", Steady(500, 500, 60000), 2000},
      // A burst pays for its own window only, not for the drip after it.
      {"a megabyte at once, then a drip", burstThenDrip, 5300},
  };
  for (const Case& c : cases) EXPECT_EQ(TrippedAt(c.arrivals, limits), c.trippedAt) << c.what;
}

}  // namespace
}  // namespace tarvelo
