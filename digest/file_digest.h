// What digesting one file gives: its feature digest and its size.
#pragma once

#include <cstdint>
#include <string>

namespace tarvelo {

struct FileDigest {
  std::string digest;  // empty when the file could not be read (see ComputeFeatureDigest)
  int64_t size = 0;    // 0 when the file could not be read
};

}  // namespace tarvelo
