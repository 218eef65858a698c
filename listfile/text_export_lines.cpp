#include "listfile/text_export_lines.h"

#include "common/text.h"

namespace tarvelo {

std::string BuildExportLine(std::string_view templateText, const std::string& fileName,
                            const std::string& md5, int64_t size) {
  std::string line = ReplaceAllText(templateText, "[FILE_NAME]", fileName, false);
  line = ReplaceAllText(line, "[MD5]", md5, false);
  return ReplaceAllText(line, "[SIZE]", FormatInteger(size), false);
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

}  // namespace tarvelo
