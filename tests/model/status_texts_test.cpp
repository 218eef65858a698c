#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "model/status_texts.h"

namespace tarvelo {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

TEST(AddRowSize, AddsWhatARowHoldsAndStopsAtTheLargestSize) {
  const struct {
    int64_t total;
    int64_t size;
    int64_t sum;
  } cases[] = {
      {0, 0, 0},
      {10, 1536, 1546},
      {10, -5, 10},  // shown as 0 B, so it takes nothing away
      {10, std::numeric_limits<int64_t>::min(), 10},
      {kMax - 1, 1, kMax},
      {kMax - 1, 2, kMax},
      {kMax, kMax, kMax},
  };
  for (const auto& c : cases) EXPECT_EQ(AddRowSize(c.total, c.size), c.sum) << c.total << " + " << c.size;
}

TEST(FormatListSummary, NamesTheFileTheRowsAndTheirSize) {
  EXPECT_EQ(FormatListSummary("D:\\pub\\UpdateListData.xml", 4641, 1342177280),
            "D:\\pub\\UpdateListData.xml · 4641 行 · 1.25 GB");
  EXPECT_EQ(FormatListSummary("", 0, 0), "未保存的新列表 · 0 行 · 0 B");
  EXPECT_EQ(FormatListSummary("C:\\列表\\a.xml", 1000000, kMax), "C:\\列表\\a.xml · 1000000 行 · 溢出");
}

TEST(FormatWorkProgress, TellsFilesBytesAndTheTimeLeft) {
  const struct {
    WorkProgress progress;
    double elapsed;
    const char* text;
  } cases[] = {
      // Nothing done yet: no rate to tell the time left by.
      {{0, 79000, 0, 10576980378}, 0.0, "0/79000 个文件 · 0 B/9.85 GB · 剩余时间估算中"},
      {{0, 79000, 0, 10576980378}, 2.0, "0/79000 个文件 · 0 B/9.85 GB · 剩余时间估算中"},
      // The bytes tell the rate, not the files: a quarter of the bytes in 20 s leaves 60 s.
      {{120, 79000, 1073741824, 4294967296}, 20.0, "120/79000 个文件 · 1.00 GB/4.00 GB · 剩余 1分0秒"},
      {{120, 79000, 1073741824, 4294967296}, 30.0, "120/79000 个文件 · 1.00 GB/4.00 GB · 剩余 1分30秒"},
      // Bytes within the first file count before any file is finished.
      {{0, 2, 1048576, 3145728}, 0.5, "0/2 个文件 · 1.00 MB/3.00 MB · 剩余 1秒"},
      // Work that counts no bytes takes its rate from the files.
      {{250, 1000, 0, 0}, 10.0, "250/1000 个文件 · 剩余 30秒"},
      {{1000, 1000, 0, 0}, 10.0, "1000/1000 个文件 · 剩余 0秒"},
      // A file that grew while it was read: more bytes than counted is no time left.
      {{3, 3, 5000, 4096}, 1.0, "3/3 个文件 · 4.88 KB/4.00 KB · 剩余 0秒"},
      // While the walk still finds files there is no total to tell.
      {{.done = 12000, .walking = true}, 3.0, "正在统计文件：已找到 12000 个"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatWorkProgress(c.progress, c.elapsed), c.text);
}

TEST(FormatTimeLeft, RoundsUpToTheUnitShown) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "0秒"},       {-3, "0秒"},          {0.2, "1秒"},        {59, "59秒"},
      {59.5, "1分0秒"}, {80, "1分20秒"},      {3599, "59分59秒"},  {3600, "1小时0分"},
      {3601, "1小时1分"}, {7500, "2小时5分"}, {1e300, "277777小时47分"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTimeLeft(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace tarvelo
