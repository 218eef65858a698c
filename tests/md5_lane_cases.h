// Messages with digests computed elsewhere (Python's hashlib), shared by the lane
// tests and the 32-bit check. Byte i of the message with seed s is
// (i*i + 3*i + (i >> 8) + 101*s) mod 256: no two messages share their contents, and
// nothing repeats every 64 bytes, so a lane or word mixed up shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvelo::testing {

struct Md5LaneCase {
  size_t length;
  unsigned seed;
  const char* digest;
};

// Around the padding's edges (55, 56, 63, 64, 65, 119, 120) and one MiB, the block size.
inline constexpr Md5LaneCase kMd5LaneCases[] = {
    {0, 0, "d41d8cd98f00b204e9800998ecf8427e"},
    {1, 1, "e1671797c52e15f763380b45e841ec32"},
    {55, 2, "ec40409fddd25d61be10ca34c39ba04d"},
    {56, 3, "420da1b3bbc7631984b2a860dd7647af"},
    {63, 4, "0d431ac50b2110f600f712f495e552ea"},
    {64, 5, "5a94a6df4931c3ca517b9083b5f08ac0"},
    {65, 6, "491c1446153d905e71f46ab52eb89fc8"},
    {119, 7, "715b45bf612105a87ee830e3fd9592fd"},
    {120, 8, "4731b6bd7bedc2af12cc5d0590d2c62e"},
    {1048575, 9, "ffeb18218fb3fae565261c9625f475fb"},
    {1048576, 10, "08277109238002bf1f55e237dc0df7c3"},
    {1048577, 11, "3f024fe0b64d6a098103f1de9c9d4553"},
};

inline std::vector<unsigned char> Md5LaneMessage(size_t length, unsigned seed) {
  std::vector<unsigned char> bytes(length);
  for (size_t i = 0; i < length; ++i) {
    const uint32_t n = static_cast<uint32_t>(i);
    bytes[i] = static_cast<unsigned char>(n * n + 3 * n + (n >> 8) + 101 * seed);
  }
  return bytes;
}

}  // namespace tarvelo::testing
