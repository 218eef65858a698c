// The feature digest of one file: the upper-cased MD5 of the joined lower-case MD5 texts
// of the file's blocks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "digest/block_size.h"

namespace tarvelo {

// Returns the 32-digit digest, or the empty text when the file cannot be read: it
// cannot be opened, is not a regular file, or a read fails part-way (then fileSize is
// left alone). One-MiB blocks are read several at a time and hashed at once on the MD5
// lanes (see digest/lane_digest.h).
std::string ComputeFeatureDigest(const std::string& path, BlockSize blockSize = kListBlockSize,
                                 int64_t* fileSize = nullptr);

// The digest of bytes held in memory, in the lists' blocks.
std::string FeatureDigestOfBytes(std::string_view bytes);

}  // namespace tarvelo
