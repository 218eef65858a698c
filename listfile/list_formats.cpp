/*
 * Reads and writes list files through one constant table, whose rows hold each format's extension,
 * functions and messages. A path is matched to its row by extension, while bytes without a path
 * are given a format first, by the caller or by a look at their first character. Reading from a
 * path ends in the same parsing step as reading from bytes. Failures come back as values that
 * carry the reason, and an empty optional means success.
 */
#include "listfile/list_formats.h"

#include "common/file_system.h"
#include "common/text.h"
#include "listfile/csv_list.h"
#include "listfile/json_list.h"
#include "listfile/xml_list.h"
#include "listfile/text_export_lines.h"

namespace tarvelo {
namespace {

// The lambdas give every formatter the same signature. The XML, JSON and CSV ones fill only the
// bytes, so a failure there names no line, while the text export can. A null parser is what makes
// a format write-only.
constexpr ListFormatRule kListFormats[] = {
    {ListFormat::Xml, "xml", "XML",
     [](const EntryList& entries, std::string_view) { return ListBytes{FormatXmlList(entries)}; }, ParseXmlList,
     "此XML文件格式不支持或结构已损坏。", "XML文件", "可扩展标记语言文件(*.xml)", 1},
    {ListFormat::Json, "json", "JSON",
     [](const EntryList& entries, std::string_view) { return ListBytes{FormatJsonList(entries)}; }, ParseJsonList,
     "此JSON文件格式不支持或结构已损坏。", "JSON文件", "JSON文件", 3},
    {ListFormat::Csv, "csv", "CSV",
     [](const EntryList& entries, std::string_view) { return ListBytes{FormatCsvList(entries)}; }, nullptr,
     kUnsupportedListFormat, "CSV文件", {}, 4},
    {ListFormat::Text, "txt", "text",
     [](const EntryList& entries, std::string_view templateText) { return FormatTextExport(templateText, entries); },
     nullptr, "暂不支持打开文本文档格式列表。", "文本文档", {}, 2},
};

const ListFormatRule& RuleOf(ListFormat format) {
  for (const ListFormatRule& rule : kListFormats) {
    if (rule.format == format) return rule;
  }
  return kListFormats[0];  // every format has its rule
}

std::string ListFileExtension(std::string_view path) {
  size_t slash = path.rfind('/');
  // Cuts the folders off first, so that for "out.xml/list" only "list" is asked for its extension.
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  return ToAsciiLower(GetExtension(path));
}

}  // namespace

std::span<const ListFormatRule> ListFormats() { return kListFormats; }

const ListFormatRule* FindListFormat(std::string_view path) {
  std::string extension = ListFileExtension(path);
  for (const ListFormatRule& rule : kListFormats) {
    if (extension == rule.extension) return &rule;
  }
  return nullptr;
}

std::optional<ListReadError> ReadListRows(const std::string& path, std::vector<FileEntry>& rows,
                                          ListDocuments accepted) {
  // Cleared before any check, so a failure does not leave the caller with rows of an earlier list.
  // Both format checks come before the file is opened.
  rows.clear();
  const ListFormatRule* rule = FindListFormat(path);
  if (!rule) return ListReadError{ListReadFailure::UnknownFormat};
  if (!rule->parse) return ListReadError{ListReadFailure::FormatNotRead, rule->format};
  std::string bytes;
  if (std::optional<FileReadError> error = ReadWholeFileOrWhy(path, bytes)) {
    return ListReadError{ListReadFailure::FileNotRead, rule->format, *error};
  }
  return ParseListBytes(bytes, rule->format, rows, accepted);
}

std::optional<ListReadError> ParseListBytes(std::string_view bytes, ListFormat format,
                                            std::vector<FileEntry>& rows, ListDocuments accepted) {
  rows.clear();
  const ListFormatRule& rule = RuleOf(format);
  if (!rule.parse) return ListReadError{ListReadFailure::FormatNotRead, format};
  if (bytes.empty()) return ListReadError{ListReadFailure::Empty, format};
  switch (rule.parse(bytes, rows)) {
    case ListParse::UpdateList: return std::nullopt;
    case ListParse::OtherDocument:
      if (accepted == ListDocuments::Any) return std::nullopt;
      // The parser has already filled rows from this document, so they are dropped along with the
      // refusal.
      rows.clear();
      return ListReadError{ListReadFailure::NotAList, format};
    case ListParse::Damaged: break;
  }
  return ListReadError{ListReadFailure::Damaged, format};
}

ListFormat ListFormatOfBytes(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const size_t first = bytes.find_first_not_of(" \t\r\n");
  // A byte order mark followed by CR, LF and "<UpdateList/>" gives first = 2 and XML. Empty or
  // blank input has no first character and counts as JSON; the npos test must come before the
  // index.
  return first != std::string_view::npos && bytes[first] == '<' ? ListFormat::Xml : ListFormat::Json;
}

std::string_view ListReadMessage(const ListReadError& error) {
  // Tested first because such an error keeps the default format, Xml, and the table would answer
  // with the XML message.
  if (error.failure == ListReadFailure::UnknownFormat) return kUnsupportedListFormat;
  return RuleOf(error.format).notReadMessage;
}

std::optional<ListWriteError> WriteListFile(const std::string& path, const EntryList& entries,
                                            std::string_view templateText) {
  const ListFormatRule* rule = FindListFormat(path);
  if (!rule) return ListWriteError{ListWriteFailure::UnknownFormat};
  if (IsDirectory(path)) return ListWriteError{ListWriteFailure::TargetIsFolder, rule->format};
  // The whole file is built in memory before the target is touched, so a row that cannot be
  // encoded leaves an existing file as it was.
  ListBytes formatted = rule->formatBytes(entries, templateText);
  if (!formatted.bytes) {
    return ListWriteError{ListWriteFailure::NotEncodable, rule->format, {}, std::move(formatted.unencodable)};
  }
  if (std::optional<FileWriteError> error = WriteFileReplacingOrWhy(path, *formatted.bytes)) {
    return ListWriteError{ListWriteFailure::FileNotWritten, rule->format, *error};
  }
  return std::nullopt;
}

std::optional<ListWriteError> ProbeListFile(const std::string& path) {
  if (IsDirectory(path)) return ListWriteError{ListWriteFailure::TargetIsFolder};
  if (std::optional<FileWriteError> error = ProbeWriteBeside(path)) {
    // Xml only fills the field that stands before the reason; the path's extension was not looked
    // at, so the format says nothing here.
    return ListWriteError{ListWriteFailure::FileNotWritten, ListFormat::Xml, *error};
  }
  return std::nullopt;
}

}  // namespace tarvelo
