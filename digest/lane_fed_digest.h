// The feature digest of bytes handed over in pieces of any length, as a copy or a download
// writes them: the whole blocks of a piece, from a block's start, are hashed several at once
// on the MD5 lanes, the rest one stream at a time. Blocks are the lists' length.
#pragma once

#include <cstddef>
#include <string>

#include "digest/feature_digest_state.h"

namespace tarvelo {

class LaneFedDigest {
 public:
  void Add(const void* bytes, size_t length);
  // The 32 upper-case digits of everything added.
  std::string Finish();

 private:
  FeatureDigestState state_;
};

}  // namespace tarvelo
