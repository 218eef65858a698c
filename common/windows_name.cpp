#include "common/windows_name.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "common/utf8.h"
#include "common/windows_upcase_ranges.h"

namespace tarvelo {
namespace {

using UnitTable = std::array<char16_t, 0x10000>;

// Built by the compiler: the fold is one lookup per unit, and '/' becomes '\' in the
// same lookup.
constexpr UnitTable BuildUnitTable() {
  UnitTable table{};
  for (uint32_t unit = 0; unit < table.size(); ++unit) table[unit] = static_cast<char16_t>(unit);
  for (const UpcaseRun& run : kUpcaseRuns) {
    for (uint32_t unit = run.first; unit <= run.last; unit += run.step) {
      table[unit] = static_cast<char16_t>(static_cast<int32_t>(unit) + run.delta);
    }
  }
  table[u'/'] = u'\\';
  return table;
}

constexpr UnitTable kWindowsNameUnit = BuildUnitTable();

// A name read as the folded UTF-16 units WindowsNameLess compares, one at a time, so
// that a comparison allocates nothing.
class FoldedUnits {
 public:
  FoldedUnits(std::string_view name, size_t pos) : name_(name), pos_(pos) {}

  bool AtEnd() const { return trail_ == 0 && pos_ >= name_.size(); }

  char16_t Next() {
    if (trail_ != 0) return std::exchange(trail_, u'\0');
    const auto lead = static_cast<unsigned char>(name_[pos_]);
    if (lead < 0x80) {
      ++pos_;
      return kWindowsNameUnit[lead];
    }
    char32_t codePoint;
    if (!DecodeUtf8(name_, pos_, codePoint)) {
      ++pos_;
      return static_cast<char16_t>(0xDC00 + lead);
    }
    if (codePoint <= 0xFFFF) return kWindowsNameUnit[codePoint];
    // Outside the BMP: a surrogate pair, which the fold leaves alone.
    codePoint -= 0x10000;
    trail_ = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    return static_cast<char16_t>(0xD800 + (codePoint >> 10));
  }

 private:
  std::string_view name_;
  size_t pos_ = 0;
  char16_t trail_ = 0;
};

}  // namespace

std::string WindowsNameKey(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  size_t pos = 0;
  while (pos < name.size()) {
    auto lead = static_cast<unsigned char>(name[pos]);
    if (lead < 0x80) {
      key += static_cast<char>(kWindowsNameUnit[lead]);
      ++pos;
      continue;
    }
    const size_t start = pos;
    char32_t codePoint;
    if (!DecodeUtf8(name, pos, codePoint)) {
      key += name[pos++];
    } else if (codePoint > 0xFFFF) {
      key.append(name, start, pos - start);
    } else {
      AppendUtf8(key, kWindowsNameUnit[codePoint]);
    }
  }
  return key;
}

bool WindowsNameLess(std::string_view a, std::string_view b) {
  // Names in one folder share long ASCII prefixes, and equal ASCII bytes fold alike.
  size_t same = 0;
  const size_t shorter = std::min(a.size(), b.size());
  while (same < shorter && a[same] == b[same] && static_cast<unsigned char>(a[same]) < 0x80) ++same;
  FoldedUnits first(a, same), second(b, same);
  while (!first.AtEnd() && !second.AtEnd()) {
    const char16_t x = first.Next();
    const char16_t y = second.Next();
    if (x != y) return x < y;
  }
  if (first.AtEnd() != second.AtEnd()) return first.AtEnd();
  return a < b;
}

}  // namespace tarvelo
