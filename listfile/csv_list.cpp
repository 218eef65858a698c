/*
 * Builds the list as one UTF-8 text and converts it at the end, so a single failing character
 * fails the whole list.
 */
#include "listfile/csv_list.h"

#include "common/gbk.h"
#include "common/text.h"

namespace tarvelo {
namespace {

// Quotes are doubled as they are copied: a"b becomes "a""b".
void AppendField(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

// An empty list gives an empty text.
std::optional<std::string> FormatCsvList(const EntryList& entries) {
  const std::vector<FileEntry>& rows = entries.Rows();
  std::string text;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) text += "\r\n";
    AppendField(text, rows[i].FileName);
    text += ',';
    AppendField(text, rows[i].MD5);
    text += ',';
    AppendField(text, FormatInteger(rows[i].Size));
  }
  return Utf8ToGbk(text);
}

}  // namespace tarvelo
