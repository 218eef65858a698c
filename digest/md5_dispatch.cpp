// Which lane path this machine runs, and which one the process uses.
#include <cpuid.h>
#include <immintrin.h>

#include <algorithm>
#include <cstdlib>

#include "digest/md5_lanes.h"

namespace tarvelo {
namespace {

// Register state the system saves on a task switch (XCR0): SSE and the 256-bit halves
// for AVX; the mask registers and the upper halves and upper sixteen registers for AVX-512.
constexpr unsigned long long kAvxState = 0x6;
constexpr unsigned long long kAvx512State = 0xE6;

__attribute__((target("xsave"))) unsigned long long SavedRegisterState() { return _xgetbv(0); }

ProcessorSupport SupportHere() {
  ProcessorSupport support;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return support;
  support.sse2 = edx & bit_SSE2;
  // Without OSXSAVE the system saves no AVX state, and XGETBV itself would fault.
  if (!(ecx & bit_OSXSAVE)) return support;
  support.avx = ecx & bit_AVX;
  support.savedState = SavedRegisterState();
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
    support.avx2 = ebx & bit_AVX2;
    support.avx512f = ebx & bit_AVX512F;
  }
  return support;
}

Md5Path WidestOnProcessor(const ProcessorSupport& support) {
  if (!support.sse2) return Md5Path::kScalar;
  if (!support.avx || (support.savedState & kAvxState) != kAvxState || !support.avx2) return Md5Path::kSse2;
  if (!support.avx512f || (support.savedState & kAvx512State) != kAvx512State) return Md5Path::kAvx2;
  return Md5Path::kAvx512;
}

constexpr std::string_view kRequirement[] = {"", "SSE2", "AVX2", "AVX-512"};

// "scalar, sse2, avx2 or avx512": the paths this build holds.
std::string KnownPathNames() {
  std::string names;
  for (size_t i = 0; i < kMd5Paths.size(); ++i) {
    if (i > 0) names += i + 1 < kMd5Paths.size() ? ", " : " or ";
    names += Md5PathName(kMd5Paths[i]);
  }
  return names;
}

}  // namespace

std::string_view Md5PathName(Md5Path path) {
  constexpr std::string_view kNames[] = {"scalar", "sse2", "avx2", "avx512"};
  return kNames[static_cast<int>(path)];
}

int Md5PathLanes(Md5Path path) {
  constexpr int kLanes[] = {1, 4, 16, 32};
  return kLanes[static_cast<int>(path)];
}

Md5Path WidestMd5PathFor(const ProcessorSupport& support) {
  return std::min(WidestOnProcessor(support), kWidestMd5PathBuilt);
}

Md5Path WidestMd5PathHere() {
  static const Md5Path widest = WidestMd5PathFor(SupportHere());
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
  // A path this build does not hold (AVX-512 in a 32-bit build) is unknown here too.
  return Md5PathChoice{Md5Path::kScalar,
                       "TARVELO_MD5=" + std::string(name) + ": unknown MD5 path; use " + KnownPathNames()};
}

const Md5PathChoice& Md5PathInUse() {
  static const Md5PathChoice choice = ChooseMd5Path(std::getenv("TARVELO_MD5"), WidestMd5PathHere());
  return choice;
}

}  // namespace tarvelo
