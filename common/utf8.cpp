/*
 * Converts between UTF-8 and UTF-16 one character at a time. DecodeUtf8 is the strict reader
 * beneath all that takes UTF-8 here: IsValidUtf8 stops at its first refusal, while Utf8ToWide and
 * Utf16Length go through DecodeOrReplace, which steps over one byte and carries on. Sharing that
 * step keeps the counted length equal to the converted one. WideToUtf8 joins surrogate pairs
 * itself and encodes through AppendUtf8.
 */
#include "common/utf8.h"

namespace tarvelo {

bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& codePoint) {
  if (pos >= text.size()) return false;
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[pos + k]); };
  unsigned char lead = byte(0);
  size_t length;
  char32_t value;
  char32_t minimum;
  if (lead < 0x80) {
    codePoint = lead;
    ++pos;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    // A continuation byte, or F8 and above, cannot start a character.
    return false;
  }
  if (pos + length > text.size()) return false;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return false;
    value = (value << 6) | (byte(k) & 0x3F);
  }
  // The minimum catches overlong forms: C0 AF decodes to 0x2F, which is below 0x80 and so is
  // refused.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  codePoint = value;
  pos += length;
  return true;
}

// Does not check the range: a surrogate would come out as three bytes, so WideToUtf8 replaces lone
// ones before calling.
void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

bool IsValidUtf8(std::string_view text) {
  size_t pos = 0;
  char32_t codePoint;
  while (pos < text.size()) {
    if (!DecodeUtf8(text, pos, codePoint)) return false;
  }
  return true;
}

namespace {

// The character at pos, or U+FFFD for one invalid byte; pos moves past what was read.
char32_t DecodeOrReplace(std::string_view text, size_t& pos) {
  char32_t codePoint;
  if (DecodeUtf8(text, pos, codePoint)) return codePoint;
  ++pos;
  return 0xFFFD;
}

}  // namespace

std::wstring Utf8ToWide(std::string_view text) {
  std::wstring wide;
  // Enough for any input, as no character has more UTF-16 units than UTF-8 bytes.
  wide.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t codePoint = DecodeOrReplace(text, pos);
    if (codePoint >= 0x10000) {
      // U+1F600 leaves 0xF600: its upper bits, 0x3D, give D83D and its lower ten, 0x200, give
      // DE00.
      codePoint -= 0x10000;
      wide += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
      wide += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(codePoint);
    }
  }
  return wide;
}

std::string WideToUtf8(std::wstring_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only 16 bits are kept, because wchar_t is wider on some platforms.
    char32_t unit = static_cast<char32_t>(text[i]) & 0xFFFF;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
      char32_t low = static_cast<char32_t>(text[i + 1]) & 0xFFFF;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(utf8, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A surrogate without its partner; the unit after it has not been consumed and is read next.
    if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;
    AppendUtf8(utf8, unit);
  }
  return utf8;
}

size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t codePoint = DecodeOrReplace(text, pos);
    units += codePoint >= 0x10000 ? 2 : 1;
  }
  return units;
}

}  // namespace tarvelo
