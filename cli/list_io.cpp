#include "cli/list_io.h"

#include <ostream>

#include "common/file_system.h"
#include "common/gbk.h"
#include "listfile/csv_list.h"
#include "listfile/json_list.h"
#include "listfile/list_extension.h"
#include "listfile/xml_list.h"
#include "tools/text_export_lines.h"

namespace tarvelo::cli {
namespace {

void ReportError(std::ostream& err, std::string_view message, const std::string& path) {
  err << message << '\n' << path << '\n';
}

}  // namespace

std::optional<ListFormat> ListFormatForPath(std::string_view path) {
  std::string extension = ListFileExtension(path);
  if (extension == "xml") return ListFormat::Xml;
  if (extension == "json") return ListFormat::Json;
  if (extension == "csv") return ListFormat::Csv;
  if (extension == "txt") return ListFormat::Text;
  return std::nullopt;
}

bool ReadListFile(const std::string& path, EntryList& entries, std::ostream& err) {
  entries.DeleteAllRows();
  std::string extension = ListFileExtension(path);
  bool (*parse)(std::string_view, std::vector<FileEntry>&) = nullptr;
  std::string_view broken;
  if (extension == "xml") {
    parse = ParseXmlList;
    broken = "此XML文件格式不支持或结构已损坏。";
  } else if (extension == "json") {
    parse = ParseJsonList;
    broken = "此JSON文件格式不支持或结构已损坏。";
  } else if (extension == "txt") {
    ReportError(err, "暂不支持打开文本文档格式列表。", path);
    return false;
  } else {
    ReportError(err, "不支持此类型格式。", path);
    return false;
  }
  std::string bytes;
  std::vector<FileEntry> rows;
  if (!ReadWholeFile(path, bytes) || !parse(bytes, rows)) {
    ReportError(err, broken, path);
    return false;
  }
  entries.Reserve(rows.size());
  for (FileEntry& row : rows) entries.AppendEntry(std::move(row));
  return true;
}

std::optional<std::string> FormatListFile(ListFormat format, const EntryList& entries,
                                          std::string_view templateText) {
  switch (format) {
    case ListFormat::Xml: return FormatXmlList(entries);
    case ListFormat::Json: return FormatJsonList(entries);
    case ListFormat::Csv: return FormatCsvList(entries);
    case ListFormat::Text: return Utf8ToGbk(BuildExportText(templateText, entries));
  }
  return std::nullopt;
}

bool WriteListFile(const std::string& path, const EntryList& entries,
                   std::string_view templateText, std::ostream& err) {
  std::optional<ListFormat> format = ListFormatForPath(path);
  if (!format) {
    ReportError(err, "不支持此类型格式。", path);
    return false;
  }
  std::optional<std::string> bytes = FormatListFile(*format, entries, templateText);
  if (!bytes || !WriteFileReplacing(path, *bytes)) {
    ReportError(err, "保存失败！", path);
    return false;
  }
  return true;
}

}  // namespace tarvelo::cli
