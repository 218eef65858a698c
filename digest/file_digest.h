// What digesting one file gives: its feature digest and its size. The digest is kept as
// its 16 bytes: a run over a million files holds one per file, at times twice.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelo {

struct FileDigest {
  std::array<unsigned char, 16> bytes{};
  int64_t size = 0;   // 0 when the file could not be read
  bool read = false;  // false when the file could not be read (see ComputeFeatureDigest)

  // 32 upper-case hex digits, as the digest routine writes them; empty when not read.
  std::string Hex() const;
  // Whether it was read and is the digest hex gives, in either case.
  bool Is(std::string_view hex) const;
  // From 32 hex digits in either case; not read for any other text.
  static FileDigest OfHex(std::string_view hex, int64_t size);
};

}  // namespace tarvelo
