// Memory for a buffer of megabytes that a loop strides through in several places at
// once, as the MD5 lanes do through a block each: where the system allows, it is backed
// by large pages, so the strides cost fewer address-translation misses.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace tarvelo {

struct FreeLargeBuffer {
  void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using LargeBuffer = std::unique_ptr<unsigned char[], FreeLargeBuffer>;

// Null when no memory could be had. Implemented per platform (large_buffer_posix.cpp,
// large_buffer_win.cpp).
LargeBuffer AllocateLargeBuffer(size_t bytes);

}  // namespace tarvelo
