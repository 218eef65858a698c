#include "common/short_name.h"

#include <cstddef>

namespace tarvelo {
namespace {

bool IsAsciiAlphanumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsShortNameCharacter(char c) {
  if (IsAsciiAlphanumeric(c) || static_cast<unsigned char>(c) >= 0x80) return true;
  for (char allowed : std::string_view("!#$%&'()-@^_`{}~")) {
    if (c == allowed) return true;
  }
  return false;
}

// Characters, not bytes: a UTF-8 continuation byte adds none. The OEM code page of the
// client decides how many bytes one takes, so a character counts for the fewest.
size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace

bool HasShortNameShape(std::string_view component) {
  const size_t dot = component.rfind('.');
  const std::string_view base = component.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? "" : component.substr(dot + 1);
  if (base.empty() || CharacterCount(base) > 8 || CharacterCount(extension) > 3) return false;
  for (std::string_view part : {base, extension}) {
    for (char c : part) {
      if (!IsShortNameCharacter(c)) return false;
    }
  }
  for (size_t i = 1; i + 1 < base.size(); ++i) {
    if (base[i] == '~' && IsAsciiAlphanumeric(base[i + 1])) return true;
  }
  return false;
}

bool NamesAShortName(std::string_view name) {
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && name[i] != '\\' && name[i] != '/') continue;
    if (HasShortNameShape(name.substr(start, i - start))) return true;
    start = i + 1;
  }
  return false;
}

}  // namespace tarvelo
