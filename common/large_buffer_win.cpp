#include "common/large_buffer.h"

namespace tarvelo {

// Large pages need a privilege no ordinary user holds, so the heap's pages serve.
LargeBuffer AllocateLargeBuffer(size_t bytes) {
  return LargeBuffer(bytes == 0 ? nullptr : static_cast<unsigned char*>(std::malloc(bytes)));
}

}  // namespace tarvelo
