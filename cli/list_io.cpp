#include "cli/list_io.h"

#include <ostream>

#include "common/file_system.h"

namespace tarvelo::cli {
namespace {

void ReportError(std::ostream& err, std::string_view message, const std::string& path) {
  err << message << '\n' << path << '\n';
}

}  // namespace

bool CheckOutputFormat(const std::string& path, std::ostream& err) {
  if (FindListFormat(path)) return true;
  ReportError(err, kUnsupportedListFormat, path);
  return false;
}

bool ReadListFile(const std::string& path, EntryList& entries, std::ostream& err) {
  entries.DeleteAllRows();
  std::vector<FileEntry> rows;
  if (std::optional<ListReadError> error = ReadListRows(path, rows)) {
    ReportError(err, error->message, path);
    return false;
  }
  entries.Reserve(rows.size());
  for (FileEntry& row : rows) entries.AppendEntry(std::move(row));
  return true;
}

bool WriteListFile(const std::string& path, const EntryList& entries,
                   std::string_view templateText, std::ostream& err) {
  const ListFormatRule* rule = FindListFormat(path);
  if (!rule) {
    ReportError(err, kUnsupportedListFormat, path);
    return false;
  }
  std::optional<std::string> bytes = rule->formatBytes(entries, templateText);
  if (!bytes || !WriteFileReplacing(path, *bytes)) {
    ReportError(err, kListSaveFailed, path);
    return false;
  }
  return true;
}

}  // namespace tarvelo::cli
