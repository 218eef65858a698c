/*
 * Turns pieces of any length into one digest: Add first completes a block left partly filled, then
 * hashes whole blocks side by side and hands their MD5s to the state in block order, and leaves
 * the tail to the state.
 */
#include "digest/lane_fed_digest.h"

#include <algorithm>
#include <span>

#include "digest/md5_lanes.h"

namespace tarvelo {
namespace {

constexpr size_t kBlock = static_cast<size_t>(kListBlockSize.InBytes());
// At most this many blocks of one piece are hashed side by side.
constexpr size_t kMaxLanes = 8;

}  // namespace

void LaneFedDigest::Add(const void* data, size_t length) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  // The lanes take blocks only from a block boundary. With half a block pending, a piece of three
  // blocks gives half to complete it, two to the lanes and the last half to the state.
  if (state_.BlockBytes() > 0) {
    const size_t take = std::min(length, kBlock - static_cast<size_t>(state_.BlockBytes()));
    state_.Update(bytes, take);
    bytes += take;
    length -= take;
  }
  // A single block gains nothing from the lanes.
  while (length >= 2 * kBlock) {
    const size_t count = std::min(kMaxLanes, length / kBlock);
    std::span<const unsigned char> blocks[kMaxLanes];
    Md5Digest digests[kMaxLanes];
    for (size_t i = 0; i < count; ++i) blocks[i] = {bytes + i * kBlock, kBlock};
    Md5DigestMany(std::span(blocks, count), std::span(digests, count));
    for (size_t i = 0; i < count; ++i) state_.AddBlockMd5(digests[i].data());
    bytes += count * kBlock;
    length -= count * kBlock;
  }
  state_.Update(bytes, length);
}

std::string LaneFedDigest::Finish() {
  char digest[32];
  state_.Finish(digest);
  return std::string(digest, sizeof digest);
}

}  // namespace tarvelo
