// The text layer shared by minisign's key and signature files: lines of
// "untrusted comment: …" and standard base64 with padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "signing/minisign_reading.h"

namespace tarvelo::signing {

// Key and signature files are a few hundred bytes, a trusted comment one line. The bound
// leaves room for a long comment and refuses a file of megabytes before it is read.
inline constexpr int64_t kMaxMinisignFileBytes = 64 * 1024;

std::string EncodeBase64(const unsigned char* bytes, size_t length);

// The bytes of a base64 line, only when it holds exactly `length` of them.
std::optional<std::vector<unsigned char>> DecodeBase64(std::string_view text, size_t length);

// The lines of a file; a CR before LF and a missing final line break are accepted, as
// files that went through Windows tools have them.
std::vector<std::string_view> SplitLines(std::string_view text);

// The binary payload of a key file: its first line must be an untrusted comment, its
// second the base64 of exactly `length` bytes.
std::optional<std::vector<unsigned char>> ReadKeyFilePayload(std::string_view text, size_t length);

}  // namespace tarvelo::signing
