#include "listfile/list_formats.h"

#include "common/file_system.h"
#include "common/gbk.h"
#include "common/text.h"
#include "listfile/csv_list.h"
#include "listfile/json_list.h"
#include "listfile/xml_list.h"
#include "listfile/text_export_lines.h"

namespace tarvelo {
namespace {

constexpr ListFormatRule kListFormats[] = {
    {ListFormat::Xml, "xml", [](const EntryList& entries, std::string_view) { return FormatXmlList(entries); },
     WriteXmlList, ParseXmlList, "此XML文件格式不支持或结构已损坏。"},
    {ListFormat::Json, "json", [](const EntryList& entries, std::string_view) { return FormatJsonList(entries); },
     WriteJsonList, ParseJsonList, "此JSON文件格式不支持或结构已损坏。"},
    {ListFormat::Csv, "csv", [](const EntryList& entries, std::string_view) { return FormatCsvList(entries); },
     WriteCsvList, nullptr, kUnsupportedListFormat},
    // The tool saves text through its export window, where the template is chosen.
    {ListFormat::Text, "txt",
     [](const EntryList& entries, std::string_view templateText) {
       return Utf8ToGbk(BuildExportText(templateText, entries));
     },
     [](AppState&, UiPort& ui, const std::string&) { ui.OpenWindow(WindowId::TextExport); }, nullptr,
     "暂不支持打开文本文档格式列表。"},
};

std::string ListFileExtension(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  return ToAsciiLower(GetExtension(path));
}

}  // namespace

const ListFormatRule* FindListFormat(std::string_view path) {
  std::string extension = ListFileExtension(path);
  for (const ListFormatRule& rule : kListFormats) {
    if (extension == rule.extension) return &rule;
  }
  return nullptr;
}

std::optional<std::string> FormatListFile(ListFormat format, const EntryList& entries,
                                          std::string_view templateText) {
  for (const ListFormatRule& rule : kListFormats) {
    if (rule.format == format) return rule.formatBytes(entries, templateText);
  }
  return std::nullopt;
}

std::optional<ListReadError> ReadListRows(const std::string& path, std::vector<FileEntry>& rows) {
  rows.clear();
  const ListFormatRule* rule = FindListFormat(path);
  if (!rule) return ListReadError{kUnsupportedListFormat, false};
  if (!rule->parse) return ListReadError{rule->notReadMessage, false};
  std::string bytes;
  if (!ReadWholeFile(path, bytes) || !rule->parse(bytes, rows)) return ListReadError{rule->notReadMessage, true};
  return std::nullopt;
}

}  // namespace tarvelo
