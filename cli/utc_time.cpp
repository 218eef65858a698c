/*
 * Converts between UTC text and seconds since 1970. ParseUtcTime takes text without a '-' as plain
 * seconds and reads the rest by fixed character positions, leaving the calendar arithmetic to
 * std::chrono. UtcTimeText goes the other way, splitting the seconds into a day and a time of day.
 * Nothing here depends on the local time zone.
 */
#include "cli/utc_time.h"

#include <chrono>
#include <cstdio>

namespace tarvelo::cli {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Exactly `count` digits at `at`.
bool ReadDigits(std::string_view text, size_t at, size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

std::optional<int64_t> ParseSeconds(std::string_view text) {
  // Eighteen digits reach at most 999999999999999999, which fits int64_t, so the loop below cannot
  // overflow.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t seconds = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    seconds = seconds * 10 + (c - '0');
  }
  return seconds;
}

}  // namespace

std::optional<int64_t> ParseUtcTime(std::string_view text) {
  if (text.find('-') == std::string_view::npos) return ParseSeconds(text);
  int year, month, day, hour = 0, minute = 0, second = 0;
  // The length test must come before text[4] and text[7] are indexed; ReadDigits checks its own
  // range.
  if (!ReadDigits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || !ReadDigits(text, 5, 2, month) ||
      text[7] != '-' || !ReadDigits(text, 8, 2, day)) {
    return std::nullopt;
  }
  if (text.size() != 10) {
    if (text.size() != 20 || text[10] != 'T' || !ReadDigits(text, 11, 2, hour) || text[13] != ':' ||
        !ReadDigits(text, 14, 2, minute) || text[16] != ':' || !ReadDigits(text, 17, 2, second) || text[19] != 'Z' ||
        hour > 23 || minute > 59 || second > 59) {
      return std::nullopt;
    }
  }
  using namespace std::chrono;
  const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(day)}};
  // ok() refuses days the calendar lacks, such as 2027-02-30.
  if (!date.ok() || year < 1970) return std::nullopt;
  int64_t days = sys_days{date}.time_since_epoch().count();
  return days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

std::string UtcTimeText(int64_t seconds) {
  using namespace std::chrono;
  // Rounds down, where plain division rounds toward zero: -1 gives day -1 and second 86399, shown
  // as 1969-12-31 23:59:59 UTC.
  int64_t days = seconds / kSecondsPerDay - (seconds % kSecondsPerDay < 0 ? 1 : 0);
  int64_t ofDay = seconds - days * kSecondsPerDay;
  const year_month_day date{sys_days{std::chrono::days{days}}};
  char text[40];
  int length = std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                             static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  if (ofDay != 0) {
    length += std::snprintf(text + length, sizeof text - length, " %02d:%02d:%02d UTC", static_cast<int>(ofDay / 3600),
                            static_cast<int>(ofDay / 60 % 60), static_cast<int>(ofDay % 60));
  }
  return std::string(text, static_cast<size_t>(length));
}

}  // namespace tarvelo::cli
