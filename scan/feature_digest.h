// The feature digest: the upper-cased MD5 of the joined lower-case MD5 texts of the
// file's blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/file_system.h"

namespace tarvelo {

inline constexpr int64_t kMebibyte = 1048576;
inline constexpr int kMaxBlockSizeMiB = 2047;

// Returns the 32-digit digest, or the empty text when the file cannot be read: it
// cannot be opened, is not a regular file, or a read fails part-way (then fileSize is
// left alone). blockSizeMiB absent means 1; a given value outside 1..2047
// is refused like an unopenable file. pump runs after each block; when it returns
// false (the program is closing) the digest is abandoned like an unopenable file.
std::string ComputeFeatureDigest(const std::string& path,
                                 std::optional<int> blockSizeMiB = std::nullopt,
                                 int64_t* fileSize = nullptr,
                                 const std::function<bool()>& pump = nullptr);

// The block loop every feature digest runs, on an opened file whose length was just
// asked: blocks of blockLength bytes are streamed through buffer and each block's text
// joins the chain; a failed read (or no buffer) gives the empty text, and a file that
// ends early ends the loop with the blocks it had. onPiece hears
// of every piece hashed. afterBlock runs after each block; when it returns false the
// digest is abandoned and the empty text returned. finalLength gets the file's length
// at the end, negative when it cannot be asked.
std::string DigestOpenedFile(ReadOnlyFile& file, int64_t length, int64_t blockLength,
                             std::span<unsigned char> buffer, int64_t& finalLength,
                             const std::function<void(int64_t)>& onPiece = nullptr,
                             const std::function<bool()>& afterBlock = nullptr);

// The final step on an assembled chain text (32 lower-case hex digits per block).
std::string FinishFeatureDigest(std::string_view chainText);

}  // namespace tarvelo
