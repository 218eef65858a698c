// Plain, slow restatements of the text rules, for the fuzz targets to hold the real
// code against: a match compares byte by byte, folding only A-Z, and never starts on
// a UTF-8 continuation byte.
#pragma once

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

}  // namespace tarvelo::fuzzing
