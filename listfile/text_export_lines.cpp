/*
 * Fills the template once per row and joins the lines into one UTF-8 text, which is converted to
 * GBK as a whole. Only when that conversion fails are the lines built and converted again one by
 * one, to find the first that GBK refuses.
 */
#include "listfile/text_export_lines.h"

#include "common/gbk.h"
#include "common/text.h"

namespace tarvelo {

std::string BuildExportLine(std::string_view templateText, const std::string& fileName,
                            const std::string& md5, int64_t size) {
  const std::string sizeText = FormatInteger(size);
  const struct {
    std::string_view placeholder;
    std::string_view value;
  } kValues[] = {{"[FILE_NAME]", fileName}, {"[MD5]", md5}, {"[SIZE]", sizeText}};
  std::string line;
  // Template bytes before this index are dealt with: copied as literal text or replaced by a
  // value.
  size_t copied = 0;
  // Every placeholder begins with '[' and holds no other, so at most one matches at a
  // '[' and matches never overlap.
  for (size_t at = templateText.find('['); at != std::string_view::npos; at = templateText.find('[', at)) {
    bool replaced = false;
    for (const auto& [placeholder, value] : kValues) {
      if (!EqualsIgnoringAsciiCase(templateText.substr(at, placeholder.size()), placeholder)) continue;
      line.append(templateText.substr(copied, at - copied));
      line.append(value);
      at += placeholder.size();
      copied = at;
      replaced = true;
      break;
    }
    // A '[' that opens no placeholder stays literal. Only the search moves on; copied stays
    // behind, so the bracket goes out with the next literal run or with the tail after the loop.
    if (!replaced) ++at;
  }
  line.append(templateText.substr(copied));
  return line;
}

std::string BuildExportText(std::string_view templateText, const EntryList& entries) {
  std::string text;
  const std::vector<FileEntry>& rows = entries.Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += BuildExportLine(templateText, rows[i].FileName, rows[i].MD5, rows[i].Size);
  }
  return text;
}

ListBytes FormatTextExport(std::string_view templateText, const EntryList& entries) {
  if (std::optional<std::string> bytes = Utf8ToGbk(BuildExportText(templateText, entries))) return {bytes, {}};
  const std::vector<FileEntry>& rows = entries.Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string line = BuildExportLine(templateText, rows[i].FileName, rows[i].MD5, rows[i].Size);
    if (!Utf8ToGbk(line)) return {std::nullopt, UnencodableLine{static_cast<int>(i), std::move(line)}};
  }
  return {};
}

}  // namespace tarvelo
