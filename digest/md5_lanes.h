// MD5 of many independent messages at once on SIMD lanes. One MD5 is serial inside
// itself, but separate messages (the blocks of a large file, or whole small files) are
// independent streams: each lane of a vector register carries one of them. The digests
// are those of digest/md5.h, byte for byte, on every path.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarvelo {

// Ordered from narrowest to widest; each wider path needs the narrower ones' support.
enum class Md5Path { kScalar, kSse2, kAvx2, kAvx512 };

// The 32-bit builds stop at AVX2: their code is tested under qemu-i386, which emulates
// no AVX-512, so a 32-bit AVX-512 kernel could never run in a test; it is not built.
inline constexpr Md5Path kWidestMd5PathBuilt = sizeof(void*) == 8 ? Md5Path::kAvx512 : Md5Path::kAvx2;

inline constexpr Md5Path kEveryMd5Path[] = {Md5Path::kScalar, Md5Path::kSse2, Md5Path::kAvx2, Md5Path::kAvx512};

// The paths this build holds, narrowest first.
inline constexpr std::span<const Md5Path> kMd5Paths(kEveryMd5Path, static_cast<size_t>(kWidestMd5PathBuilt) + 1);

// The name TARVELO_MD5 takes: "scalar", "sse2", "avx2", "avx512".
std::string_view Md5PathName(Md5Path path);

// How many messages the path hashes at once.
int Md5PathLanes(Md5Path path);

// What CPUID and XGETBV report: the instruction sets the processor has, and the register
// state the system saves on a task switch (XCR0; asked only when OSXSAVE says it may be).
struct ProcessorSupport {
  bool sse2 = false;
  bool avx = false;
  bool avx2 = false;
  bool avx512f = false;
  uint64_t savedState = 0;
};

// The widest path this build runs on such a processor and system.
Md5Path WidestMd5PathFor(const ProcessorSupport& support);

// The same for this processor and system.
Md5Path WidestMd5PathHere();

inline bool Md5PathRunsHere(Md5Path path) { return path <= WidestMd5PathHere(); }

struct Md5PathChoice {
  Md5Path path = Md5Path::kScalar;
  std::string refusal;  // why the forced path cannot be used; empty when it can
};

// forced is the value of TARVELO_MD5 (null or empty: not set). Unset picks the widest
// path; a path this machine lacks, or an unknown name, is refused (the path is then
// scalar, so nothing runs that could fault).
Md5PathChoice ChooseMd5Path(const char* forced, Md5Path widest);

// The choice for this process: TARVELO_MD5 as it was at the first call, on this machine.
const Md5PathChoice& Md5PathInUse();

using Md5Digest = std::array<unsigned char, 16>;

// digests[i] becomes the MD5 of messages[i]; both spans have the same size. A path this
// machine lacks falls back to the widest it has. Messages of any mix of lengths share
// the lanes: a lane whose message ends takes the next one. Uses no heap and is safe to
// call from several threads at once.
void Md5DigestMany(std::span<const std::span<const unsigned char>> messages, std::span<Md5Digest> digests,
                   Md5Path path);

// The same on the path in use.
void Md5DigestMany(std::span<const std::span<const unsigned char>> messages, std::span<Md5Digest> digests);

}  // namespace tarvelo
