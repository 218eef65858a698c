/*
 * Turns bytes into base64 text with libsodium, and base64 and lines back into containers by way of
 * the shared allocation-free reader.
 */
#include "signing/minisign_text.h"

#include <sodium.h>

namespace tarvelo::signing {

std::string EncodeBase64(const unsigned char* bytes, size_t length) {
  // The length counts a closing NUL, which sodium_bin2base64 writes: 74 bytes give 100 characters
  // and the NUL, 101 in all.
  std::string text(sodium_base64_ENCODED_LEN(length, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, length, sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the terminating NUL
  return text;
}

std::optional<std::vector<unsigned char>> DecodeBase64(std::string_view text, size_t length) {
  std::vector<unsigned char> bytes(length);
  if (!DecodeBase64Exactly(text, bytes.data(), length)) return std::nullopt;
  return bytes;
}

// The views point into text and are valid only as long as it is.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) lines.push_back(TakeLine(text));
  return lines;
}

std::optional<std::vector<unsigned char>> ReadKeyFilePayload(std::string_view text, size_t length) {
  std::vector<std::string_view> lines = SplitLines(text);
  // Lines after the second are ignored.
  if (lines.size() < 2 || !lines[0].starts_with(kUntrustedCommentPrefix)) return std::nullopt;
  return DecodeBase64(lines[1], length);
}

}  // namespace tarvelo::signing
