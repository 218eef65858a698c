#include "cli/list_io.h"

#include <iterator>
#include <istream>
#include <ostream>

#include "cli/cli_messages.h"
#include "listfile/list_formats.h"
#include "listfile/text_export_lines.h"

namespace tarvelo::cli {
namespace {

bool IsStandardStream(const std::string& path) { return path == kStandardStream; }

// The rule of --format's name: the extension it would be.
const ListFormatRule* FindNamedFormat(const std::string& name) {
  // "json" becomes "list.json" and finds its rule by extension. Without this test "a.json" would
  // become "list.a.json" and pass as a format name.
  if (name.empty() || name.find_first_of("./\\") != std::string::npos) return nullptr;
  return FindListFormat("list." + name);
}

// A file's own extension decides. Standard output has none, so it uses --format, or XML when that
// is not given. The result is null when no rule fits.
const ListFormatRule* FindOutputFormat(const ListOutput& output) {
  if (!IsStandardStream(output.path)) return FindListFormat(output.path);
  if (!output.formatName) return FindListFormat("list.xml");
  return FindNamedFormat(*output.formatName);
}

}  // namespace

CliOption FormatOption(ListOutput& output) { return ValueOption("--format", output.formatName); }

CliOption TemplateOption(ListOutput& output) { return ValueOption("--template", output.templateText); }

bool CheckListOutput(const ListOutput& output, std::string_view command, std::ostream& err) {
  if (output.formatName && !IsStandardStream(output.path)) {
    ReportProblem(err, command,
                  "--format names the format of standard output (-); the extension of " + output.path +
                      " names its own");
    return false;
  }
  const ListFormatRule* rule = FindOutputFormat(output);
  if (!rule && output.formatName) {
    ReportProblem(err, command,
                  "--format must be " + FormatExtensions(ListedFormats::All) + ", not '" + *output.formatName + "'");
    return false;
  }
  if (!rule) {
    ReportProblem(err, command, ListWriteProblem({ListWriteFailure::UnknownFormat}, output.path));
    return false;
  }
  if (output.templateText && rule->format != ListFormat::Text) {
    ReportProblem(err, command,
                  IsStandardStream(output.path)
                      ? std::string("--template shapes a text export; standard output gets one with --format txt")
                      : "--template shapes a text export; " + output.path + " is not a .txt file");
    return false;
  }
  return true;
}

bool ProbeListOutput(const ListOutput& output, std::string_view command, std::ostream& err) {
  // Standard output has no file to probe.
  if (IsStandardStream(output.path)) return true;
  if (std::optional<ListWriteError> error = ProbeListFile(output.path)) {
    ReportProblem(err, command, ListWriteProblem(*error, output.path));
    return false;
  }
  return true;
}

bool WriteListOutput(const ListOutput& output, const EntryList& entries, std::string_view command,
                     CliContext& context) {
  const std::string_view templateText = output.templateText ? *output.templateText : kDefaultExportTemplate;
  // WriteListFile handles a named file entirely; the code below it serves standard output.
  if (!IsStandardStream(output.path)) {
    if (std::optional<ListWriteError> error = WriteListFile(output.path, entries, templateText)) {
      ReportProblem(context.err, command, ListWriteProblem(*error, output.path));
      return false;
    }
    return true;
  }
  const ListFormatRule* rule = FindOutputFormat(output);
  if (!rule) {
    ReportProblem(context.err, command, ListWriteProblem({ListWriteFailure::UnknownFormat}, kStandardOutputName));
    return false;
  }
  // The whole list is formatted in memory first, so a list that cannot be encoded leaves standard
  // output untouched.
  ListBytes formatted = rule->formatBytes(entries, templateText);
  if (!formatted.bytes) {
    const ListWriteError error{ListWriteFailure::NotEncodable, rule->format, {}, std::move(formatted.unencodable)};
    ReportProblem(context.err, command, ListWriteProblem(error, kStandardOutputName));
    return false;
  }
  // Writing by length passes the bytes on unformatted, including any zero byte.
  context.out.write(formatted.bytes->data(), static_cast<std::streamsize>(formatted.bytes->size()));
  return true;
}

// Replaces whatever entries held. On failure entries is left empty, because rows are collected
// separately and moved over only after a complete read.
bool ReadListFile(const std::string& path, EntryList& entries, std::string_view command, CliContext& context) {
  entries.DeleteAllRows();
  std::vector<FileEntry> rows;
  std::optional<ListReadError> error;
  if (IsStandardStream(path)) {
    // Standard input is read to its end, so a second call on the same stream would find no bytes.
    const std::string bytes{std::istreambuf_iterator<char>(context.in), std::istreambuf_iterator<char>()};
    // Piped bytes have no file name, so their format is judged from the content.
    error = ParseListBytes(bytes, ListFormatOfBytes(bytes), rows, ListDocuments::UpdateListsOnly);
  } else {
    error = ReadListRows(path, rows, ListDocuments::UpdateListsOnly);
  }
  if (error) {
    ReportProblem(context.err, command, ListReadProblem(*error, IsStandardStream(path) ? kStandardInputName : path));
    return false;
  }
  entries.Reserve(rows.size());
  // The rows are moved, not copied, as the local vector is discarded afterwards.
  for (FileEntry& row : rows) entries.AppendEntry(std::move(row));
  return true;
}

}  // namespace tarvelo::cli
