// The feature digest built as the bytes come: each block's MD5 text goes into the outer
// MD5 as the block ends, so nothing is held but two MD5 states. Free of the C and C++
// libraries' code like digest/md5.h, so the companion library carries it too.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "digest/block_size.h"
#include "digest/md5.h"

namespace tarvelo {

class FeatureDigestState {
 public:
  explicit FeatureDigestState(BlockSize blockSize = kListBlockSize);

  // Bytes in file order; a block ends at each multiple of the block length.
  void Update(const void* bytes, size_t length);
  // A block the MD5 lanes hashed whole (or the last, short one); only between blocks.
  void AddBlockMd5(const unsigned char md5[16]);
  // Ends a short block begun; nothing between blocks.
  void EndBlock();
  // The block begun, or a new one between blocks, counts as empty: what the companion
  // library gives a block it cannot read.
  void EndBlockAsEmpty();
  // The bytes of the block begun; 0 between blocks.
  int64_t BlockBytes() const { return inBlock_; }
  int64_t BlockLength() const { return blockLength_; }
  // Ends a short block begun; 32 upper-case digits, no terminator.
  void Finish(char digest[32]);

 private:
  void CloseBlock();

  // A block's bytes fit 32 bits (digest/block_size.h), which keeps the 32-bit library's code short.
  uint32_t blockLength_;
  uint32_t inBlock_ = 0;
  Md5State block_;
  Md5State chain_;
};

}  // namespace tarvelo
