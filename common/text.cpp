#include "common/text.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace tarvelo {
namespace {

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Full-width forms that the integer rule reads as their ASCII twins.
std::string FoldFullWidth(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
    // Three bytes must remain, so a character cut off at the end is copied unchanged, byte by
    // byte.
    if (i + 2 < text.size() && byte(0) == 0xEF && byte(1) == 0xBC) {
      unsigned char third = byte(2);
      if (third >= 0x90 && third <= 0x99) {  // U+FF10..U+FF19 digits
        // U+FF15 is EF BC 95, and 0x95 - 0x90 = 5 gives '5'.
        folded += static_cast<char>('0' + (third - 0x90));
        i += 3;
        continue;
      }
      if (third == 0x8B || third == 0x8D) {  // U+FF0B '+', U+FF0D '-'
        folded += third == 0x8B ? '+' : '-';
        i += 3;
        continue;
      }
    }
    if (i + 2 < text.size() && byte(0) == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) {  // U+3000
      folded += ' ';
      i += 3;
      continue;
    }
    folded += text[i];
    ++i;
  }
  return folded;
}

// The caller makes sure that pos + pattern.size() stays within text: the folding loop indexes
// without a check.
bool MatchesAt(std::string_view text, size_t pos, std::string_view pattern, bool caseSensitive) {
  if (caseSensitive) return text.compare(pos, pattern.size(), pattern) == 0;
  for (size_t k = 0; k < pattern.size(); ++k) {
    if (ToAsciiLower(text[pos + k]) != ToAsciiLower(pattern[k])) return false;
  }
  return true;
}

}  // namespace

int64_t ParseInteger(std::string_view text) {
  std::string folded = FoldFullWidth(text);
  size_t i = 0;
  while (i < folded.size() && IsAsciiSpace(folded[i])) ++i;
  bool negative = false;
  if (i < folded.size() && (folded[i] == '+' || folded[i] == '-')) {
    negative = folded[i] == '-';
    ++i;
  }
  // Accumulate towards the negative side, which holds one more value than the positive.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t value = 0;
  bool saturated = false;
  for (; i < folded.size() && folded[i] >= '0' && folded[i] <= '9'; ++i) {
    int digit = folded[i] - '0';
    if (saturated) continue;
    // Tested before the multiplication, so that value * 10 - digit cannot overflow. At value
    // -922337203685477580, digit 8 gives that same limit and passes, reaching kMin exactly; digit
    // 9 gives a limit of -922337203685477579, so it saturates.
    if (value < (kMin + digit) / 10) {
      saturated = true;
      continue;
    }
    value = value * 10 - digit;
  }
  if (saturated) return negative ? kMin : std::numeric_limits<int64_t>::max();
  if (negative) return value;
  // kMin has no positive twin and negating it would overflow, so 9223372036854775808 without a
  // minus gives the maximum.
  return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

std::string FormatInteger(int64_t value) {
  return std::to_string(value);
}

std::string ToAsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = ToAsciiLower(c);
  return lower;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Equal sizes are checked first, which keeps MatchesAt within a.
  return a.size() == b.size() && MatchesAt(a, 0, b, false);
}

size_t FindText(std::string_view text, std::string_view pattern, bool caseSensitive, size_t from) {
  if (pattern.empty() || pattern.size() > text.size()) return std::string_view::npos;
  const size_t last = text.size() - pattern.size();
  for (size_t pos = from; pos <= last; ++pos) {
    if (caseSensitive) {
      pos = text.find(pattern, pos);
      if (pos == std::string_view::npos) return pos;
    } else if (!MatchesAt(text, pos, pattern, false)) {
      continue;
    }
    // A pattern that begins with a continuation byte can match in the middle of a character; such
    // a hit is passed over and the search goes on one byte later.
    if (!IsContinuationByte(text[pos])) return pos;
  }
  return std::string_view::npos;
}

std::string ReplaceAllText(std::string_view text, std::string_view pattern,
                           std::string_view replacement, bool caseSensitive) {
  std::string result;
  size_t pos = 0;
  for (;;) {
    size_t found = FindText(text, pattern, caseSensitive, pos);
    // An empty pattern ends the loop here too; otherwise pos would never advance.
    if (found == std::string_view::npos) break;
    result.append(text.substr(pos, found - pos));
    result.append(replacement);
    pos = found + pattern.size();
  }
  result.append(text.substr(pos));
  return result;
}

std::string GetExtension(std::string_view path) {
  size_t slash = path.rfind('\\');
  std::string_view component = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Searching only the last component keeps a folder's dot out: "dir.d\file" has no extension.
  size_t dot = component.rfind('.');
  if (dot == std::string_view::npos) return {};
  return std::string(component.substr(dot + 1));
}

std::string ParentFolder(std::string_view path, std::string_view separators, FolderEnd end,
                         std::string_view bareFolder) {
  const size_t last = path.find_last_of(separators);
  if (last == std::string_view::npos) return std::string(bareFolder);
  return std::string(path.substr(0, end == FolderEnd::Separator ? last + 1 : last));
}

std::string GetParentFolder(std::string_view path, char separator) {
  const std::string_view separators(&separator, 1);
  return ParentFolder(path, separators, FolderEnd::Separator, separators);
}

bool IsAscii(std::string_view text) {
  size_t i = 0;
  // A whole list is asked at once: eight bytes at a time.
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    // The copy allows a read at any alignment, and the mask tests the top bit of all eight bytes,
    // so byte order does not matter.
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word & 0x8080808080808080ULL) return false;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  }
  return true;
}

}  // namespace tarvelo
