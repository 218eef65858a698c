#include "common/windows_name.h"

#include <array>
#include <cstdint>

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

}  // namespace tarvelo
