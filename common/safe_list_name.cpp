#include "common/safe_list_name.h"

#include "common/text.h"

namespace tarvelo {
namespace {

bool IsReservedDeviceName(std::string_view component) {
  // Windows ignores the extension and any spaces before it.
  std::string_view stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  // Every device name is three to seven bytes long; most names are not.
  if (stem.size() < 3 || stem.size() > 7) return false;
  std::string lower = ToAsciiLower(stem);
  for (std::string_view device : {"con", "prn", "aux", "nul", "conin$", "conout$"}) {
    if (lower == device) return true;
  }
  if (lower.size() < 4 || (lower.compare(0, 3, "com") != 0 && lower.compare(0, 3, "lpt") != 0)) return false;
  std::string_view number = std::string_view(lower).substr(3);
  if (number.size() == 1) return number[0] >= '1' && number[0] <= '9';
  // Superscript one, two and three.
  return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

bool IsSafeComponent(std::string_view component) {
  if (component.empty() || component == "." || component == "..") return false;
  if (component.back() == '.' || component.back() == ' ') return false;
  return !IsReservedDeviceName(component);
}

// Control characters; ':' names a drive or a stream; Windows refuses the others in any
// file name.
bool IsRefusedCharacter(unsigned char byte) {
  switch (byte) {
    case ':':
    case '<':
    case '>':
    case '"':
    case '|':
    case '?':
    case '*':
    case 0x7F:
      return true;
    default:
      return byte < 0x20;
  }
}

}  // namespace

bool IsSafeListName(std::string_view name) {
  if (name.empty()) return false;
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (IsRefusedCharacter(static_cast<unsigned char>(c))) return false;
    if (c != '\\' && c != '/') continue;
    if (!IsSafeComponent(name.substr(start, i - start))) return false;
    start = i + 1;
  }
  return IsSafeComponent(name.substr(start));
}

}  // namespace tarvelo
