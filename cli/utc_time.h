// Points in time as the signing commands take and show them: UTC, to the second.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelo::cli {

// Seconds since 1970 from "YYYY-MM-DD" (its midnight), "YYYY-MM-DDTHH:MM:SSZ" or a plain
// number of seconds; nullopt for anything else or a date that does not exist.
std::optional<int64_t> ParseUtcTime(std::string_view text);

// "2027-01-01" for a midnight, "2027-01-01 12:30:00 UTC" otherwise.
std::string UtcTimeText(int64_t seconds);

}  // namespace tarvelo::cli
