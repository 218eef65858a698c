// The length of the blocks a feature digest is cut into: a whole number of MiB, from 1 to
// 2047 so that a block's bytes fit the companion library's 32-bit interface. Every list is
// made of one-MiB blocks; other lengths are asked for by hand (tarvelo-cli digest).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace tarvelo {

inline constexpr int64_t kMebibyte = 1048576;

class BlockSize {
 public:
  static constexpr int kMaxMebibytes = 2047;

  // The one check of a length given from outside; nullopt outside 1..kMaxMebibytes.
  static constexpr std::optional<BlockSize> FromMebibytes(int64_t mebibytes) {
    if (mebibytes < 1 || mebibytes > kMaxMebibytes) return std::nullopt;
    return BlockSize(static_cast<int>(mebibytes));
  }
  // A length written in the code; one out of range does not compile.
  static consteval BlockSize Mebibytes(int mebibytes) {
    if (mebibytes < 1 || mebibytes > kMaxMebibytes) std::abort();
    return BlockSize(mebibytes);
  }

  constexpr int InMebibytes() const { return mebibytes_; }
  constexpr int64_t InBytes() const { return int64_t{mebibytes_} * kMebibyte; }
  constexpr bool operator==(const BlockSize&) const = default;

 private:
  constexpr explicit BlockSize(int mebibytes) : mebibytes_(mebibytes) {}
  int mebibytes_;
};

// The block size of every update list, whichever command writes or checks it.
inline constexpr BlockSize kListBlockSize = BlockSize::Mebibytes(1);

}  // namespace tarvelo
