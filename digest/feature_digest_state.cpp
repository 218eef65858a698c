#include "digest/feature_digest_state.h"

namespace tarvelo {

FeatureDigestState::FeatureDigestState(BlockSize blockSize) : blockLength_(static_cast<uint32_t>(blockSize.InBytes())) {
  Md5Init(&block_);
  Md5Init(&chain_);
}

void FeatureDigestState::Update(const void* bytes, size_t length) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  while (length > 0) {
    const size_t room = blockLength_ - inBlock_;
    const size_t take = length < room ? length : room;
    Md5Update(&block_, at, take);
    at += take;
    length -= take;
    inBlock_ += static_cast<uint32_t>(take);
    if (inBlock_ == blockLength_) CloseBlock();
  }
}

void FeatureDigestState::AddBlockMd5(const unsigned char md5[16]) {
  char text[32];
  Md5ToHex(md5, text, false);
  Md5Update(&chain_, text, sizeof text);
}

void FeatureDigestState::EndBlock() {
  if (inBlock_ > 0) CloseBlock();
}

void FeatureDigestState::EndBlockAsEmpty() {
  Md5Init(&block_);
  CloseBlock();
}

void FeatureDigestState::Finish(char digest[32]) {
  EndBlock();
  unsigned char md5[16];
  Md5Final(&chain_, md5);
  Md5ToHex(md5, digest, true);
}

// Out of line: inlined into its three callers it would cost VF.dll more than its 64 KiB.
[[gnu::noinline]] void FeatureDigestState::CloseBlock() {
  unsigned char md5[16];
  Md5Final(&block_, md5);
  Md5Init(&block_);
  inBlock_ = 0;
  AddBlockMd5(md5);
}

}  // namespace tarvelo
