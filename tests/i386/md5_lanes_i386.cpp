// The lane engine built for 32-bit x86 and run under qemu-i386: the SSE2 and AVX2
// kernels with eight vector registers and a stack that Windows aligns to 4 bytes only.
// Usage: md5_lanes_i386 PATH... (the paths that must run here; each is checked
// against digests computed elsewhere and against the scalar code).
#include <alloca.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "digest/md5.h"
#include "digest/md5_lanes.h"
#include "tests/md5_lane_cases.h"

namespace {

using tarvelo::Md5Digest;
using tarvelo::Md5Path;

int failures = 0;

void Expect(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "FAILED: %s\n", what.c_str());
  ++failures;
}

std::string Hex(const unsigned char* digest) {
  char hex[32];
  tarvelo::Md5ToHex(digest, hex, false);
  return std::string(hex, 32);
}

// The program is built with a 4-byte preferred stack boundary, so the alloca shifts
// the stack pointer by 4 bytes a step and the engine is entered at every alignment.
__attribute__((noinline)) void DigestAtStackOffset(unsigned offset,
                                                   std::span<const std::span<const unsigned char>> messages,
                                                   std::span<Md5Digest> digests, Md5Path path) {
  volatile char* shift = static_cast<volatile char*>(alloca(4 * offset + 1));
  shift[0] = 0;
  tarvelo::Md5DigestMany(messages, digests, path);
}

void CheckPath(Md5Path path) {
  const std::string name(tarvelo::Md5PathName(path));
  std::vector<std::vector<unsigned char>> messages;
  for (const auto& c : tarvelo::testing::kMd5LaneCases) {
    messages.push_back(tarvelo::testing::Md5LaneMessage(c.length, c.seed));
  }
  std::mt19937 random(7);
  for (int i = 0; i < 37; ++i) {
    std::vector<unsigned char> message(random() % 3000);
    for (unsigned char& byte : message) byte = static_cast<unsigned char>(random());
    messages.push_back(std::move(message));
  }
  const std::vector<std::span<const unsigned char>> spans(messages.begin(), messages.end());
  for (unsigned offset = 0; offset < 4; ++offset) {
    std::vector<Md5Digest> digests(spans.size());
    DigestAtStackOffset(offset, spans, digests, path);
    for (size_t i = 0; i < spans.size(); ++i) {
      char scalar[32];
      tarvelo::Md5HexOf(spans[i].data(), spans[i].size(), scalar);
      const std::string lanes = Hex(digests[i].data());
      const std::string what = name + ", stack offset " + std::to_string(4 * offset) + ", message " + std::to_string(i);
      Expect(lanes == std::string(scalar, 32), what + ": equals the scalar code");
      if (i < std::size(tarvelo::testing::kMd5LaneCases)) {
        Expect(lanes == tarvelo::testing::kMd5LaneCases[i].digest, what + ": equals the digest computed elsewhere");
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PATH...\n", argv[0]);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    bool known = false;
    for (Md5Path path : tarvelo::kMd5Paths) {
      if (tarvelo::Md5PathName(path) != argv[i]) continue;
      known = true;
      Expect(tarvelo::Md5PathRunsHere(path), std::string(argv[i]) + " runs here");
      if (tarvelo::Md5PathRunsHere(path)) CheckPath(path);
    }
    Expect(known, std::string(argv[i]) + " is a path");
  }
  if (failures == 0) std::printf("md5 lanes (32-bit): all paths agree\n");
  return failures == 0 ? 0 : 1;
}
