#pragma once

#include <cstdint>
#include <string>

namespace tarvelo {

// "1.50 KB", "1,000 B", "0 B" for negatives, "溢出" from 1024 TB on.
std::string FormatSize(int64_t bytes);

}  // namespace tarvelo
