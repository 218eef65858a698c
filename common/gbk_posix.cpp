#include <iconv.h>

#include <cerrno>

#include "common/gbk.h"
#include "common/text.h"
#include "common/utf8.h"

namespace tarvelo {
namespace {

// Converts the whole text or nothing: an unconvertible character fails the call.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view input) {
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string output(input.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  size_t outUsed = 0;
  bool ok = true;
  while (inLeft > 0) {
    char* out = output.data() + outUsed;
    size_t outLeft = output.size() - outUsed;
    size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    outUsed = output.size() - outLeft;
    if (result == static_cast<size_t>(-1)) {
      if (errno == E2BIG) {
        output.resize(output.size() * 2);
        continue;
      }
      ok = false;
      break;
    }
    if (result > 0) {  // characters replaced by the converter's own guess
      ok = false;
      break;
    }
  }
  iconv_close(converter);
  if (!ok) return std::nullopt;
  output.resize(outUsed);
  return output;
}

// glibc's converters skip the tag characters, U+E0000 to U+E007F, without a word, so
// a name holding one would come out as another name. In valid UTF-8 they are exactly
// the sequences F3 A0 80 xx and F3 A0 81 xx.
bool HoldsTagCharacter(std::string_view utf8) {
  return utf8.find("\xF3\xA0\x80") != std::string_view::npos || utf8.find("\xF3\xA0\x81") != std::string_view::npos;
}

}  // namespace

// Code page 936 and UTF-8 agree on the bytes below 0x80, and most names are made of
// them alone: such a text needs no converter, which costs more to open than to use.
std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  if (!IsValidUtf8(utf8) || HoldsTagCharacter(utf8)) return std::nullopt;
  return Convert("CP936", "UTF-8", utf8);
}

std::optional<std::string> GbkToUtf8(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  return Convert("UTF-8", "CP936", gbk);
}

}  // namespace tarvelo
