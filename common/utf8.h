// UTF-8 decoding and encoding, and UTF-16 for the Win32 boundary.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvelo {

// Decodes the character at pos and advances pos past it. Returns false (pos unchanged)
// on an invalid, overlong, surrogate or truncated sequence.
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& codePoint);
void AppendUtf8(std::string& out, char32_t codePoint);
bool IsValidUtf8(std::string_view text);

// UTF-16 in wchar_t units (Windows' wchar_t). Invalid input becomes U+FFFD.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);
// The number of UTF-16 units Utf8ToWide gives, without making them.
size_t Utf16Length(std::string_view text);

}  // namespace tarvelo
