// Which lane path this machine runs, and which one the process uses.
#include <cpuid.h>
#include <immintrin.h>

#include <cstdlib>

#include "scan/md5_lanes.h"

namespace tarvelo {
namespace {

// Register state the system saves on a task switch (XCR0): SSE and the 256-bit halves
// for AVX; the mask registers and the upper halves and upper sixteen registers for AVX-512.
constexpr unsigned long long kAvxState = 0x6;
constexpr unsigned long long kAvx512State = 0xE6;

__attribute__((target("xsave"))) unsigned long long SavedRegisterState() { return _xgetbv(0); }

Md5Path DetectWidestPath() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return Md5Path::kScalar;
  if (!(edx & bit_SSE2)) return Md5Path::kScalar;
  // Without OSXSAVE the system saves no AVX state, and XGETBV itself would fault.
  if (!(ecx & bit_OSXSAVE) || !(ecx & bit_AVX)) return Md5Path::kSse2;
  const unsigned long long saved = SavedRegisterState();
  if ((saved & kAvxState) != kAvxState) return Md5Path::kSse2;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) || !(ebx & bit_AVX2)) return Md5Path::kSse2;
  if (!(ebx & bit_AVX512F) || (saved & kAvx512State) != kAvx512State) return Md5Path::kAvx2;
  return Md5Path::kAvx512;
}

constexpr std::string_view kRequirement[] = {"", "SSE2", "AVX2", "AVX-512"};

}  // namespace

std::string_view Md5PathName(Md5Path path) {
  constexpr std::string_view kNames[] = {"scalar", "sse2", "avx2", "avx512"};
  return kNames[static_cast<int>(path)];
}

int Md5PathLanes(Md5Path path) {
  constexpr int kLanes[] = {1, 4, 8, 16};
  return kLanes[static_cast<int>(path)];
}

Md5Path WidestMd5PathHere() {
  static const Md5Path widest = DetectWidestPath();
  return widest;
}

Md5PathChoice ChooseMd5Path(const char* forced, Md5Path widest) {
  if (!forced || !*forced) return Md5PathChoice{widest, {}};
  const std::string_view name(forced);
  for (Md5Path path : kMd5Paths) {
    if (name != Md5PathName(path)) continue;
    if (path <= widest) return Md5PathChoice{path, {}};
    return Md5PathChoice{Md5Path::kScalar, "TARVELO_MD5=" + std::string(name) + ": this processor or system lacks " +
                                               std::string(kRequirement[static_cast<int>(path)]) +
                                               "; the widest MD5 path here is " +
                                               std::string(Md5PathName(widest))};
  }
  return Md5PathChoice{Md5Path::kScalar,
                       "TARVELO_MD5=" + std::string(name) + ": unknown MD5 path; use scalar, sse2, avx2 or avx512"};
}

const Md5PathChoice& Md5PathInUse() {
  static const Md5PathChoice choice = ChooseMd5Path(std::getenv("TARVELO_MD5"), WidestMd5PathHere());
  return choice;
}

}  // namespace tarvelo
