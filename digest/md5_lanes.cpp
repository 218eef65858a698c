#include "digest/md5_lanes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "digest/md5.h"
#include "digest/md5_lane_kernels.h"

namespace tarvelo {
namespace {

constexpr int kMaxLanes = 32;
constexpr uint32_t kInitialState[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

using Kernel = void (*)(uint32_t* rows, const unsigned char* const* data, size_t blocks);

// Md5Update on a state at a block boundary hashes whole blocks straight from the data,
// so the scalar code serves as the one-lane kernel as it is.
void Md5LaneScalar(uint32_t* rows, const unsigned char* const* data, size_t blocks) {
  Md5State state;
  Md5Init(&state);
  state.a = rows[0];
  state.b = rows[1];
  state.c = rows[2];
  state.d = rows[3];
  Md5Update(&state, data[0], blocks * 64);
  rows[0] = state.a;
  rows[1] = state.b;
  rows[2] = state.c;
  rows[3] = state.d;
}

Kernel KernelOf(Md5Path path) {
  switch (path) {
    case Md5Path::kScalar:
      break;
    case Md5Path::kSse2:
      return Md5LanesSse2;
    case Md5Path::kAvx2:
      return Md5LanesAvx2;
    case Md5Path::kAvx512:
      // Not built into the 32-bit builds, where no path reaches it.
      if constexpr (kWidestMd5PathBuilt == Md5Path::kAvx512) return Md5LanesAvx512;
      break;
  }
  return Md5LaneScalar;
}

// One message on its way through a lane: first its whole blocks where they lie, then
// its last partial block with the padding, from the lane's own copy.
struct Lane {
  bool busy = false;
  bool inTail = false;
  size_t message = 0;
  const unsigned char* next = nullptr;
  size_t blocks = 0;  // left at next
  size_t tailBlocks = 0;
  uint32_t state[4] = {};
  unsigned char tail[128] = {};
};

void StartLane(Lane& lane, size_t index, std::span<const unsigned char> message) {
  lane.busy = true;
  lane.inTail = false;
  lane.message = index;
  std::copy(std::begin(kInitialState), std::end(kInitialState), lane.state);
  const size_t length = message.size();
  const size_t rest = length % 64;
  lane.next = message.data();
  lane.blocks = length / 64;
  lane.tailBlocks = rest < 56 ? 1 : 2;
  const size_t tailLength = 64 * lane.tailBlocks;
  if (rest > 0) std::memcpy(lane.tail, message.data() + (length - rest), rest);
  lane.tail[rest] = 0x80;
  std::fill(lane.tail + rest + 1, lane.tail + tailLength - 8, 0);
  const uint64_t bits = static_cast<uint64_t>(length) * 8;
  for (int i = 0; i < 8; ++i) lane.tail[tailLength - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
}

void StoreDigest(const uint32_t state[4], Md5Digest& digest) {
  for (int word = 0; word < 4; ++word) {
    for (int i = 0; i < 4; ++i) digest[4 * word + i] = static_cast<unsigned char>(state[word] >> (8 * i));
  }
}

// The narrowest kernel, up to the chosen one, that holds every busy lane: once the
// messages run out, idle lanes would cost as much as busy ones.
Md5Path KernelFor(int busyLanes, Md5Path widest) {
  for (Md5Path path : kMd5Paths) {
    if (Md5PathLanes(path) >= busyLanes || path == widest) return path;
  }
  return widest;
}

}  // namespace

void Md5DigestMany(std::span<const std::span<const unsigned char>> messages, std::span<Md5Digest> digests,
                   Md5Path path) {
  path = std::min(path, WidestMd5PathHere());
  const size_t count = std::min(messages.size(), digests.size());
  const int width = Md5PathLanes(path);
  Lane lanes[kMaxLanes];
  size_t nextMessage = 0;
  for (;;) {
    int busy[kMaxLanes];
    int busyCount = 0;
    size_t run = SIZE_MAX;
    for (int slot = 0; slot < width; ++slot) {
      Lane& lane = lanes[slot];
      if (!lane.busy && nextMessage < count) {
        StartLane(lane, nextMessage, messages[nextMessage]);
        ++nextMessage;
      }
      if (!lane.busy) continue;
      if (lane.blocks == 0) {
        lane.inTail = true;
        lane.next = lane.tail;
        lane.blocks = lane.tailBlocks;
      }
      busy[busyCount++] = slot;
      run = std::min(run, lane.blocks);
    }
    if (busyCount == 0) break;

    const Md5Path kernel = KernelFor(busyCount, path);
    const int kernelWidth = Md5PathLanes(kernel);
    uint32_t rows[4 * kMaxLanes] = {};
    const unsigned char* data[kMaxLanes];
    for (int i = 0; i < kernelWidth; ++i) {
      // An idle lane reads along with the first busy one; its result is dropped.
      const Lane& lane = lanes[busy[i < busyCount ? i : 0]];
      data[i] = lane.next;
      for (int word = 0; word < 4; ++word) rows[word * kernelWidth + i] = lane.state[word];
    }
    KernelOf(kernel)(rows, data, run);

    for (int i = 0; i < busyCount; ++i) {
      Lane& lane = lanes[busy[i]];
      for (int word = 0; word < 4; ++word) lane.state[word] = rows[word * kernelWidth + i];
      lane.next += run * 64;
      lane.blocks -= run;
      if (lane.blocks == 0 && lane.inTail) {
        StoreDigest(lane.state, digests[lane.message]);
        lane.busy = false;
      }
    }
  }
}

void Md5DigestMany(std::span<const std::span<const unsigned char>> messages, std::span<Md5Digest> digests) {
  Md5DigestMany(messages, digests, Md5PathInUse().path);
}

}  // namespace tarvelo
