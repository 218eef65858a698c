#include "signing/minisign_text.h"

#include <sodium.h>

#include <algorithm>

namespace tarvelo::signing {

std::string EncodeBase64(const unsigned char* bytes, size_t length) {
  std::string text(sodium_base64_ENCODED_LEN(length, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, length, sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the terminating NUL
  return text;
}

namespace {

bool Base64Character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
}

}  // namespace

// libsodium 1.0.18 reads every byte from 0x80 up as '/', so a damaged line would still
// give a key or a signature; the alphabet is checked here first.
std::optional<std::vector<unsigned char>> DecodeBase64(std::string_view text, size_t length) {
  if (!std::all_of(text.begin(), text.end(), Base64Character)) return std::nullopt;
  std::vector<unsigned char> bytes(length + 1);
  size_t decoded = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &decoded, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size() || decoded != length) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::optional<std::vector<unsigned char>> ReadKeyFilePayload(std::string_view text, size_t length) {
  std::vector<std::string_view> lines = SplitLines(text);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrustedCommentPrefix)) return std::nullopt;
  return DecodeBase64(lines[1], length);
}

}  // namespace tarvelo::signing
