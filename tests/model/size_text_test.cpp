#include <gtest/gtest.h>

#include "model/size_text.h"

namespace tarvelo {
namespace {

TEST(FormatSize, MatchesTheTableOfExamples) {
  const struct {
    int64_t bytes;
    const char* text;
  } cases[] = {
      {-1, "0 B"},
      {INT64_MIN, "0 B"},
      {0, "0 B"},
      {1, "1 B"},
      {999, "999 B"},
      {1000, "1,000 B"},
      {1023, "1,023 B"},
      {1024, "1.00 KB"},
      {1029, "1.00 KB"},
      {1030, "1.01 KB"},
      {1152, "1.13 KB"},
      {1536, "1.50 KB"},
      {102400, "100.00 KB"},
      {1048064, "1,023.50 KB"},
      {1048570, "1,023.99 KB"},
      {1048575, "1,024.00 KB"},
      {1048576, "1.00 MB"},
      {1572864, "1.50 MB"},
      {104857600, "100.00 MB"},
      {1073741823, "1,024.00 MB"},
      {1073741824, "1.00 GB"},
      {2147483647, "2.00 GB"},
      {3221225472, "3.00 GB"},
      {1099511627776, "1.00 TB"},
      {1125899906842623, "1,024.00 TB"},
      {1125899906842624, "溢出"},
      {INT64_MAX, "溢出"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatSize(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace tarvelo
