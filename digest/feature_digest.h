// The feature digest of one file: the upper-cased MD5 of the joined lower-case MD5 texts
// of the file's blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "digest/block_size.h"

namespace tarvelo {

// Returns the 32-digit digest, or the empty text when the file cannot be read: it
// cannot be opened, is not a regular file, or a read fails part-way (then fileSize is
// left alone). One-MiB blocks are read several at a time and hashed at once on the MD5
// lanes (see digest/lane_digest.h). pump runs after each block read; when it returns false
// (the program is closing) the digest is abandoned like an unopenable file.
std::string ComputeFeatureDigest(const std::string& path, BlockSize blockSize = kListBlockSize,
                                 int64_t* fileSize = nullptr, const std::function<bool()>& pump = nullptr);

}  // namespace tarvelo
