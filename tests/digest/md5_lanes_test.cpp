#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <span>
#include <string>
#include <vector>

#include "digest/md5.h"
#include "tests/cli_run.h"
#include "digest/md5_lanes.h"
#include "tests/md5_lane_cases.h"

namespace tarvelo {
namespace {

using testing::kMd5LaneCases;
using testing::Md5LaneMessage;

#if defined(__linux__) && defined(__x86_64__)
// The names TARVELO_MD5 takes, written out here rather than asked of the code under test.
constexpr const char* kPathNames[] = {"scalar", "sse2", "avx2", "avx512"};

const char* NameOf(Md5Path path) { return kPathNames[static_cast<int>(path)]; }

// The widest path by the processor's flags as the kernel reports them (it leaves out
// what the system does not save the registers of), read apart from the dispatcher's own
// CPUID and XGETBV questions. The AVX-512 kernel needs AVX-512F alone. Only for native
// 64-bit code: under an emulator the flags are the host's, not the emulated processor's.
std::optional<Md5Path> WidestPathByProcessorFlags() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("flags", 0) != 0 || line.find(':') == std::string::npos) continue;
    std::set<std::string> flags;
    std::istringstream words(line.substr(line.find(':') + 1));
    for (std::string word; words >> word;) flags.insert(word);
    if (flags.count("avx512f")) return Md5Path::kAvx512;
    if (flags.count("avx2")) return Md5Path::kAvx2;
    if (flags.count("sse2")) return Md5Path::kSse2;
    return Md5Path::kScalar;
  }
  return std::nullopt;
}
#endif

// Every path the processor runs, by its own flags where they can be read: a dispatcher
// that saw too little would otherwise leave the wider kernels untested without a word.
std::vector<Md5Path> PathsHere() {
  Md5Path widest = WidestMd5PathHere();
#if defined(__linux__) && defined(__x86_64__)
  widest = WidestPathByProcessorFlags().value_or(widest);
#endif
  std::vector<Md5Path> paths;
  for (Md5Path path : kMd5Paths) {
    if (path <= widest) paths.push_back(path);
  }
  return paths;
}

std::string Hex(const Md5Digest& digest) {
  char hex[32];
  Md5ToHex(digest.data(), hex, false);
  return std::string(hex, 32);
}

std::string ScalarHex(std::span<const unsigned char> message) {
  char hex[32];
  Md5HexOf(message.data(), message.size(), hex);
  return std::string(hex, 32);
}

std::vector<std::string> LaneHexes(const std::vector<std::vector<unsigned char>>& messages, Md5Path path) {
  std::vector<std::span<const unsigned char>> spans(messages.begin(), messages.end());
  std::vector<Md5Digest> digests(messages.size());
  Md5DigestMany(spans, digests, path);
  std::vector<std::string> hexes;
  for (const Md5Digest& digest : digests) hexes.push_back(Hex(digest));
  return hexes;
}

// Every message of the table alone, and all of them at once sharing the lanes.
TEST(Md5Lanes, EveryPathMatchesDigestsComputedElsewhere) {
  std::vector<std::vector<unsigned char>> messages;
  for (const auto& c : kMd5LaneCases) messages.push_back(Md5LaneMessage(c.length, c.seed));
  for (Md5Path path : PathsHere()) {
    SCOPED_TRACE(std::string(Md5PathName(path)));
    const std::vector<std::string> together = LaneHexes(messages, path);
    for (size_t i = 0; i < messages.size(); ++i) {
      EXPECT_EQ(together[i], kMd5LaneCases[i].digest) << "length " << kMd5LaneCases[i].length;
      EXPECT_EQ(LaneHexes({messages[i]}, path)[0], kMd5LaneCases[i].digest) << "alone, length " << kMd5LaneCases[i].length;
    }
  }
}

// Counts below, at and past a multiple of every lane width leave lanes idle at the end;
// random lengths make lanes finish at different times and take the next message, and
// one long message outlasts all others, so the last blocks run on narrower kernels.
TEST(Md5Lanes, SetsOfAnySizeMatchTheScalarCode) {
  std::mt19937 random(20240611);
  std::vector<unsigned char> pool(300000);
  for (unsigned char& byte : pool) byte = static_cast<unsigned char>(random());
  for (size_t count : {1u, 2u, 3u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 33u, 100u}) {
    for (bool oneLong : {false, true}) {
      std::vector<std::vector<unsigned char>> messages;
      for (size_t i = 0; i < count; ++i) {
        const size_t length = oneLong && i == count / 2 ? 250000 + random() % 1000 : random() % 5000;
        const size_t start = random() % (pool.size() - length);
        messages.emplace_back(pool.begin() + static_cast<std::ptrdiff_t>(start),
                              pool.begin() + static_cast<std::ptrdiff_t>(start + length));
      }
      for (Md5Path path : PathsHere()) {
        const std::vector<std::string> hexes = LaneHexes(messages, path);
        for (size_t i = 0; i < count; ++i) {
          ASSERT_EQ(hexes[i], ScalarHex(messages[i]))
              << Md5PathName(path) << ": message " << i << " of " << count << ", length " << messages[i].size();
        }
      }
    }
  }
}

// Spans into one buffer at every alignment, overlapping each other.
TEST(Md5Lanes, UnalignedAndOverlappingSpans) {
  const std::vector<unsigned char> buffer = Md5LaneMessage(4096, 42);
  std::vector<std::span<const unsigned char>> spans;
  for (size_t offset = 0; offset < 40; ++offset) spans.emplace_back(buffer.data() + offset, 1000 + 37 * offset);
  for (Md5Path path : PathsHere()) {
    std::vector<Md5Digest> digests(spans.size());
    Md5DigestMany(spans, digests, path);
    for (size_t i = 0; i < spans.size(); ++i) {
      EXPECT_EQ(Hex(digests[i]), ScalarHex(spans[i])) << Md5PathName(path) << ": offset " << i;
    }
  }
}

TEST(Md5Lanes, NoMessagesIsNoWork) {
  for (Md5Path path : PathsHere()) Md5DigestMany({}, {}, path);
}

// Md5DigestMany falls back to the widest path the dispatcher found, so a detection fault
// would quietly run the lane tests on narrower kernels; this one says so.
TEST(Md5Lanes, TheDispatcherFindsThePathTheProcessorFlagsName) {
#if defined(__linux__) && defined(__x86_64__)
  const std::optional<Md5Path> byFlags = WidestPathByProcessorFlags();
  ASSERT_TRUE(byFlags.has_value()) << "no flags line in /proc/cpuinfo";
  EXPECT_STREQ(NameOf(WidestMd5PathHere()), NameOf(*byFlags));
#else
  GTEST_SKIP() << "the processor's flags are read from /proc/cpuinfo, natively on x86-64 Linux only";
#endif
}

TEST(Md5Lanes, ThisMachineRunsAtLeastTheBaseline) {
  // Every x86-64 processor has SSE2; the 32-bit suite runs on one too, emulated.
  EXPECT_TRUE(Md5PathRunsHere(Md5Path::kScalar));
  EXPECT_TRUE(Md5PathRunsHere(Md5Path::kSse2));
}

// The 64-bit builds hold every path; the 32-bit builds stop at AVX2.
constexpr bool k64BitBuild = sizeof(void*) == 8;
const std::string kPathsOfThisBuild = k64BitBuild ? "scalar, sse2, avx2 or avx512" : "scalar, sse2 or avx2";

TEST(Md5PathChoice, ForcedPathsAreTakenOrRefused) {
  const struct {
    const char* forced;
    Md5Path widest;
    Md5Path path;
    std::string refusal;
  } cases[] = {
      {nullptr, Md5Path::kAvx512, Md5Path::kAvx512, ""},
      {"", Md5Path::kAvx2, Md5Path::kAvx2, ""},
      {"scalar", Md5Path::kAvx512, Md5Path::kScalar, ""},
      {"sse2", Md5Path::kAvx2, Md5Path::kSse2, ""},
      {"avx2", Md5Path::kAvx2, Md5Path::kAvx2, ""},
      {"avx2", Md5Path::kSse2, Md5Path::kScalar,
       "TARVELO_MD5=avx2: this processor or system lacks AVX2; the widest MD5 path here is sse2"},
      {"sse2", Md5Path::kScalar, Md5Path::kScalar,
       "TARVELO_MD5=sse2: this processor or system lacks SSE2; the widest MD5 path here is scalar"},
      {"AVX2", Md5Path::kAvx512, Md5Path::kScalar,
       "TARVELO_MD5=AVX2: unknown MD5 path; use " + kPathsOfThisBuild},
      {"neon", Md5Path::kAvx512, Md5Path::kScalar,
       "TARVELO_MD5=neon: unknown MD5 path; use " + kPathsOfThisBuild},
      // A 32-bit build has no AVX-512 kernel, whatever the processor offers.
      {"avx512", Md5Path::kAvx512, k64BitBuild ? Md5Path::kAvx512 : Md5Path::kScalar,
       k64BitBuild ? "" : "TARVELO_MD5=avx512: unknown MD5 path; use scalar, sse2 or avx2"},
      {"avx512", Md5Path::kAvx2, Md5Path::kScalar,
       k64BitBuild ? "TARVELO_MD5=avx512: this processor or system lacks AVX-512; the widest MD5 path here is avx2"
                   : "TARVELO_MD5=avx512: unknown MD5 path; use scalar, sse2 or avx2"},
  };
  for (const auto& c : cases) {
    const Md5PathChoice choice = ChooseMd5Path(c.forced, c.widest);
    EXPECT_EQ(choice.path, c.path) << (c.forced ? c.forced : "(unset)");
    EXPECT_EQ(choice.refusal, c.refusal) << (c.forced ? c.forced : "(unset)");
  }
}

// What the processor has and what the system saves decide the widest path; a 32-bit
// build goes no wider than AVX2 on a processor with AVX-512.
TEST(Md5PathChoice, TheWidestPathFollowsTheProcessorAndTheSavedRegisters) {
  constexpr uint64_t kSse = 0x2, kAvx = 0x6, kAvx512 = 0xE6;
  const struct {
    const char* what;
    ProcessorSupport support;
    Md5Path widest;
  } cases[] = {
      {"nothing", {}, Md5Path::kScalar},
      {"SSE2", {.sse2 = true, .savedState = kSse}, Md5Path::kSse2},
      {"AVX without AVX2", {.sse2 = true, .avx = true, .savedState = kAvx}, Md5Path::kSse2},
      {"AVX2, the system saving no 256-bit state", {.sse2 = true, .avx = true, .avx2 = true, .savedState = kSse},
       Md5Path::kSse2},
      {"AVX2", {.sse2 = true, .avx = true, .avx2 = true, .savedState = kAvx}, Md5Path::kAvx2},
      {"AVX-512, the system saving no 512-bit state",
       {.sse2 = true, .avx = true, .avx2 = true, .avx512f = true, .savedState = kAvx},
       Md5Path::kAvx2},
      {"AVX-512", {.sse2 = true, .avx = true, .avx2 = true, .avx512f = true, .savedState = kAvx512},
       k64BitBuild ? Md5Path::kAvx512 : Md5Path::kAvx2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Md5PathName(WidestMd5PathFor(c.support)), Md5PathName(c.widest)) << c.what;
  }
}

// CI runs the suite once more with TARVELO_MD5=scalar; the version text shows which ran:
// the forced one, or else the widest the processor's flags name.
TEST(Md5PathChoice, VersionNamesThePathInUse) {
  std::string expected;
  if (const char* forced = std::getenv("TARVELO_MD5"); forced && *forced) {
    expected = forced;
  } else {
#if defined(__linux__) && defined(__x86_64__)
    const std::optional<Md5Path> byFlags = WidestPathByProcessorFlags();
    ASSERT_TRUE(byFlags.has_value()) << "no flags line in /proc/cpuinfo";
    expected = NameOf(*byFlags);
#else
    GTEST_SKIP() << "the processor's flags are read from /proc/cpuinfo, natively on x86-64 Linux only";
#endif
  }
  const testing::CliRun run = testing::RunTool({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\nMD5: " + expected + "\n"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace tarvelo
