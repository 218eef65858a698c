#include "listfile/xml_list.h"

#include <array>

#include "common/gbk.h"
#include "common/text.h"
#include "common/utf8.h"

namespace tarvelo {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n";

void AppendCharacterReference(std::string& out, char32_t codePoint) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  char digits[8];
  int count = 0;
  do {
    digits[count++] = kHex[codePoint & 0xF];
    codePoint >>= 4;
  } while (codePoint != 0);
  out += "&#x";
  while (count > 0) out += digits[--count];
  out += ';';
}

// Bytes an attribute value carries as they are. Non-ASCII bytes pass through here;
// EncodeGbk decides what GBK can hold.
constexpr std::array<bool, 256> kPlainAttributeBytes = [] {
  std::array<bool, 256> plain{};
  for (int byte = 0x20; byte < 256; ++byte) plain[byte] = byte != 0x7F;
  for (char c : {'&', '<', '>', '"', '\''}) plain[static_cast<unsigned char>(c)] = false;
  return plain;
}();

// Plain runs are appended whole: a list of many rows passes every name through here.
void AppendAttributeValue(std::string& out, std::string_view value) {
  size_t plainFrom = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    const auto byte = static_cast<unsigned char>(c);
    if (kPlainAttributeBytes[byte]) continue;
    const char* entity = nullptr;
    switch (c) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      case '\'': entity = "&apos;"; break;
      // A raw TAB, CR or LF would come back as a space, other controls are not XML.
      default: break;
    }
    out.append(value, plainFrom, i - plainFrom);
    if (entity) {
      out += entity;
    } else {
      AppendCharacterReference(out, byte);
    }
    plainFrom = i + 1;
  }
  out.append(value, plainFrom, std::string_view::npos);
}

void AppendParam(std::string& out, const FileEntry& row) {
  out += "\r\n\t<Param FileName=\"";
  AppendAttributeValue(out, row.FileName);
  out += "\" MD5=\"";
  AppendAttributeValue(out, row.MD5);
  out += "\" Size=\"";
  out += FormatInteger(row.Size);
  out += "\"/>";
}

std::string BuildDocument(std::string_view params) {
  std::string text(kDeclaration);
  if (params.empty()) {
    text += "<UpdateList/>";
  } else {
    text.reserve(text.size() + params.size() + 32);
    text += "<UpdateList>";
    text += params;
    text += "\r\n</UpdateList>";
  }
  return text;
}

// Converts run by run so that a character GBK lacks costs one reference, not the name.
std::optional<std::string> EncodeGbkSlowly(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      out += text[pos++];
      continue;
    }
    size_t start = pos;
    char32_t codePoint = 0;
    if (!DecodeUtf8(text, pos, codePoint)) return std::nullopt;
    std::optional<std::string> gbk = Utf8ToGbk(text.substr(start, pos - start));
    if (gbk) {
      out += *gbk;
    } else {
      AppendCharacterReference(out, codePoint);
    }
  }
  return out;
}

std::optional<std::string> EncodeGbk(std::string text) {
  if (IsAscii(text)) return text;
  if (std::optional<std::string> gbk = Utf8ToGbk(text)) return gbk;
  return EncodeGbkSlowly(text);
}

}  // namespace

std::optional<std::string> FormatXmlList(const EntryList& entries) {
  std::string params;
  size_t estimate = 0;
  for (const FileEntry& row : entries.Rows()) estimate += row.FileName.size() + row.MD5.size() + 64;
  params.reserve(estimate);
  for (const FileEntry& row : entries.Rows()) AppendParam(params, row);
  return EncodeGbk(BuildDocument(params));
}

}  // namespace tarvelo
