/*
 * Writes the list's rows as JSON text by hand and reads them back through JsonDocument. Writing
 * gathers the rows into one string with AppendRow, then BuildDocument puts the frame around it and
 * checks the encoding once for the whole text. Reading looks up each field by its path and grades
 * the document on the way, filling in rows even when it does not count as a list.
 */
#include "listfile/json_list.h"

#include "common/text.h"
#include "common/utf8.h"
#include "listfile/json_document.h"
#include "model/size_text.h"

namespace tarvelo {
namespace {

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '/': out += "\\/"; break;
      case '"': out += "\\\""; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHex[(c >> 4) & 0xF];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// The first row's '{' ends the "data" line; the comma goes before each later row, so
// the last one never carries one.
void AppendRow(std::string& items, const FileEntry& row) {
  items += items.empty() ? "{\r\n" : ",\r\n\t\t{\r\n";
  items += "\t\t\t\"file_name\" : ";
  AppendJsonString(items, row.FileName);
  items += ",\r\n\t\t\t\"md5\"       : ";
  AppendJsonString(items, row.MD5);
  items += ",\r\n\t\t\t\"size\"      : \"";
  items += FormatInteger(row.Size);
  items += "\"\r\n\t\t}";
}

std::optional<std::string> BuildDocument(std::string_view items) {
  std::string text = "{\r\n\t\"data\" : [";
  text.reserve(text.size() + items.size() + 8);
  text += items;
  if (!items.empty()) text += "\r\n";
  text += "\r\n\t]\r\n}";
  // The frame and the escapes are ASCII, so only a row's own text can fail here.
  if (!IsValidUtf8(text)) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::string> FormatJsonList(const EntryList& entries) {
  std::string items;
  for (const FileEntry& row : entries.Rows()) AppendRow(items, row);
  return BuildDocument(items);
}

ListParse ParseJsonList(std::string_view bytes, std::vector<FileEntry>& rows) {
  rows.clear();
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  JsonDocument document;
  if (!IsValidUtf8(bytes) || !document.Parse(bytes)) return ListParse::Damaged;
  const bool haveData = document.GetType({}) == JsonDocument::kTypeObject &&
                        document.GetType("data") == JsonDocument::kTypeArray;
  // Without an array the count is 0, so the loop is skipped and the result is OtherDocument; an
  // empty array gives UpdateList, also with no rows.
  const int count = haveData ? document.GetCount("data") : 0;
  bool allRows = haveData;
  std::vector<FileEntry> found;
  found.reserve(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    const std::string element = "data[" + std::to_string(k) + "]";
    // An element that is no object still gives a row, with an empty name and digest, but the
    // document no longer counts as a list.
    allRows = allRows && document.GetType(element) == JsonDocument::kTypeObject;
    int64_t size = ParseInteger(document.GetText(element + ".size"));
    found.push_back({document.GetText(element + ".file_name"), document.GetText(element + ".md5"),
                     size, FormatSize(size)});
  }
  rows = std::move(found);
  return allRows ? ListParse::UpdateList : ListParse::OtherDocument;
}

}  // namespace tarvelo
