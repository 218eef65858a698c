// The feature digest: the upper-cased MD5 of the joined lower-case MD5 texts of the
// file's blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelo {

inline constexpr int64_t kMebibyte = 1048576;
inline constexpr int kMaxBlockSizeMiB = 2047;

// Returns the 32-digit digest, or the empty text when the file cannot be read: it
// cannot be opened, is not a regular file, or a read fails part-way (then fileSize is
// left alone). blockSizeMiB absent means 1; a given value outside 1..2047
// is refused like an unopenable file. One-MiB blocks are read several at a time and
// hashed at once on the MD5 lanes (see scan/lane_digest.h). pump runs after each block
// read; when it returns false (the program is closing) the digest is abandoned like
// an unopenable file.
std::string ComputeFeatureDigest(const std::string& path,
                                 std::optional<int> blockSizeMiB = std::nullopt,
                                 int64_t* fileSize = nullptr,
                                 const std::function<bool()>& pump = nullptr);

// The final step on an assembled chain text (32 lower-case hex digits per block).
std::string FinishFeatureDigest(std::string_view chainText);

}  // namespace tarvelo
