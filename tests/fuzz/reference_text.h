// Plain, slow restatements of the text rules, for the fuzz targets to hold the real
// code against: a match compares byte by byte, folding only A-Z, and never starts on
// a UTF-8 continuation byte; an extension is what follows the last dot of the last
// component; an export line fills its placeholders in a fixed order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelo::fuzzing {

inline char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool MatchesHere(std::string_view text, size_t pos, std::string_view pattern, bool caseSensitive) {
  if ((static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) return false;
  if (text.size() - pos < pattern.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char a = text[pos + i], b = pattern[i];
    if (caseSensitive ? a != b : FoldAscii(a) != FoldAscii(b)) return false;
  }
  return true;
}

inline size_t ReferenceFind(std::string_view text, std::string_view pattern, bool caseSensitive, size_t from) {
  if (pattern.empty()) return std::string_view::npos;
  for (size_t pos = from; pos < text.size(); ++pos) {
    if (MatchesHere(text, pos, pattern, caseSensitive)) return pos;
  }
  return std::string_view::npos;
}

inline std::string ReferenceReplace(std::string_view text, std::string_view pattern, std::string_view replacement,
                                    bool caseSensitive) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    if (!pattern.empty() && MatchesHere(text, pos, pattern, caseSensitive)) {
      out += replacement;
      pos += pattern.size();
    } else {
      out += text[pos++];
    }
  }
  return out;
}

// Walks the name forwards: a backslash starts a new component, a dot a new extension.
inline std::string ReferenceExtension(std::string_view name) {
  std::string extension;
  bool afterDot = false;
  for (char c : name) {
    if (c == '\\' || c == '.') {
      extension.clear();
      afterDot = c == '.';
    } else if (afterDot) {
      extension += c;
    }
  }
  return extension;
}

inline bool ReferenceEqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

inline std::string ReferenceDecimal(int64_t value) {
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  return value < 0 ? "-" + digits : digits;
}

// One walk over the template: a placeholder where it starts is replaced by its value,
// any other character copied; the values are never looked into.
inline std::string ReferenceExportLine(std::string_view lineTemplate, std::string_view fileName,
                                       std::string_view md5, int64_t size) {
  const std::string sizeText = ReferenceDecimal(size);
  const std::string_view values[][2] = {{"[FILE_NAME]", fileName}, {"[MD5]", md5}, {"[SIZE]", sizeText}};
  std::string out;
  size_t pos = 0;
  while (pos < lineTemplate.size()) {
    bool replaced = false;
    for (const auto& [placeholder, value] : values) {
      if (!MatchesHere(lineTemplate, pos, placeholder, false)) continue;
      out += value;
      pos += placeholder.size();
      replaced = true;
      break;
    }
    if (!replaced) out += lineTemplate[pos++];
  }
  return out;
}

}  // namespace tarvelo::fuzzing
