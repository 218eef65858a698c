/*
 * Builds the Chinese status lines for the list and for running work, and the saturating size total
 * such a line can show. Progress text takes its estimate from SecondsLeft, whose negative result
 * means "no rate yet" and must be tested before FormatTimeLeft, which would clamp it to 0 seconds.
 */
#include "model/status_texts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/text.h"
#include "model/size_text.h"

namespace tarvelo {
namespace {

constexpr std::string_view kSeparator = " · ";
// Far beyond any run, and small enough for every step below to stay exact.
constexpr double kLongestTimeLeft = 1e9;

// Seconds left at the rate done took elapsed; negative when no rate can be told yet.
double SecondsLeft(int64_t done, int64_t total, double elapsedSeconds) {
  // Also keeps the division below from meeting a zero done. With 25 of 100 done in 10 seconds, the
  // result is 75 * 10 / 25 = 30.
  if (done <= 0 || elapsedSeconds <= 0) return -1;
  if (done >= total) return 0;
  return static_cast<double>(total - done) * elapsedSeconds / static_cast<double>(done);
}

}  // namespace

// Saturates at the int64_t maximum instead of overflowing; the subtraction in the check itself
// relies on total not being negative.
int64_t AddRowSize(int64_t total, int64_t size) {
  if (size <= 0) return total;
  return size > std::numeric_limits<int64_t>::max() - total ? std::numeric_limits<int64_t>::max() : total + size;
}

std::string FormatListSummary(std::string_view path, int rows, int64_t totalSize) {
  std::string text = path.empty() ? std::string("未保存的新列表") : std::string(path);
  text += kSeparator;
  text += FormatInteger(rows) + " 行";
  text += kSeparator;
  text += FormatSize(totalSize);
  return text;
}

std::string FormatWorkProgress(const WorkProgress& progress, double elapsedSeconds) {
  if (progress.walking) return "正在统计文件：已找到 " + FormatInteger(progress.done) + " 个";
  std::string text = FormatInteger(progress.done) + "/" + FormatInteger(progress.total) + " 个文件";
  const bool countsBytes = progress.bytesTotal > 0;
  if (countsBytes) {
    text += kSeparator;
    text += FormatSize(progress.bytesDone) + "/" + FormatSize(progress.bytesTotal);
  }
  // Bytes set the rate when their total is known; otherwise, as when all files are empty, the file
  // count does.
  const double left = countsBytes ? SecondsLeft(progress.bytesDone, progress.bytesTotal, elapsedSeconds)
                                  : SecondsLeft(progress.done, progress.total, elapsedSeconds);
  text += kSeparator;
  text += left < 0 ? std::string("剩余时间估算中") : "剩余 " + FormatTimeLeft(left);
  return text;
}

std::string FormatTimeLeft(double seconds) {
  // Clamped before the cast, since converting a double outside int64_t's range is undefined.
  const auto whole = static_cast<int64_t>(std::ceil(std::min(std::max(seconds, 0.0), kLongestTimeLeft)));
  if (whole < 60) return FormatInteger(whole) + "秒";
  if (whole < 3600) return FormatInteger(whole / 60) + "分" + FormatInteger(whole % 60) + "秒";
  // 7141 seconds become 120 minutes, shown as 2 hours 0 minutes.
  const int64_t minutes = (whole + 59) / 60;  // seconds no longer shown, so still rounded up
  return FormatInteger(minutes / 60) + "小时" + FormatInteger(minutes % 60) + "分";
}

}  // namespace tarvelo
