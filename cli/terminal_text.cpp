#include "cli/terminal_text.h"

namespace tarvelo::cli {
namespace {

void AppendEscaped(std::string& shown, unsigned char byte) {
  constexpr char kHex[] = "0123456789abcdef";
  shown += "\\x";
  shown += kHex[byte >> 4];
  shown += kHex[byte & 0xF];
}

// The bytes of the control character at text[at]: 1 for a C0 control or DEL, 2 for a C1
// control in UTF-8, 0 for anything else.
size_t ControlLength(std::string_view text, size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x20 || byte == 0x7F) return 1;
  const bool c1 = byte == 0xC2 && at + 1 < text.size() && (static_cast<unsigned char>(text[at + 1]) & 0xE0) == 0x80;
  return c1 ? 2 : 0;
}

// The characters a quoted name writes as C does, by a letter or a backslash.
const char* CEscape(char c) {
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\t': return "\\t";
    case '\r': return "\\r";
    default: return nullptr;
  }
}

bool NeedsQuotes(std::string_view name) {
  if (!name.empty() && name.front() == '"') return true;
  if (name.find(" -> ") != std::string_view::npos) return true;
  for (size_t i = 0; i < name.size(); ++i) {
    if (ControlLength(name, i) > 0) return true;
  }
  return false;
}

}  // namespace

std::string ShownText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t control = ControlLength(text, i);
    if (control == 0) {
      shown += text[i++];
      continue;
    }
    for (const size_t end = i + control; i < end; ++i) AppendEscaped(shown, static_cast<unsigned char>(text[i]));
  }
  return shown;
}

std::string QuotedWhereNeeded(std::string_view name) {
  if (!NeedsQuotes(name)) return std::string(name);
  std::string quoted = "\"";
  for (size_t i = 0; i < name.size();) {
    if (const char* escape = CEscape(name[i])) {
      quoted += escape;
      ++i;
    } else if (const size_t control = ControlLength(name, i); control > 0) {
      for (const size_t end = i + control; i < end; ++i) AppendEscaped(quoted, static_cast<unsigned char>(name[i]));
    } else {
      quoted += name[i++];
    }
  }
  return quoted + '"';
}

}  // namespace tarvelo::cli
