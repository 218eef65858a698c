#include <sys/mman.h>

#include "common/large_buffer.h"

namespace tarvelo {
namespace {

constexpr size_t kLargePage = size_t{2} << 20;

}  // namespace

LargeBuffer AllocateLargeBuffer(size_t bytes) {
  void* memory = nullptr;
  if (bytes == 0 || posix_memalign(&memory, kLargePage, bytes) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
  // Only a hint: a system without transparent large pages keeps small ones.
  if (bytes >= kLargePage) madvise(memory, bytes - bytes % kLargePage, MADV_HUGEPAGE);
#endif
  return LargeBuffer(static_cast<unsigned char*>(memory));
}

}  // namespace tarvelo
