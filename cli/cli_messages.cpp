#include "cli/cli_messages.h"

#include <optional>
#include <ostream>
#include <variant>
#include <vector>

#include "cli/terminal_text.h"
#include "common/system_error.h"

namespace tarvelo::cli {
namespace {

using ResultKind = std::variant<FileReadFailure, ListReadFailure, ListWriteFailure>;

// A message reads: before, the path, after, ": " and the reason, for which the system's
// own words stand in when it gave some.
struct Wording {
  ResultKind kind;
  std::optional<ListFormat> format;  // none: the same words for every format
  std::string_view before;
  std::string_view after;
  std::string_view reason;
  std::optional<ListedFormats> extensions = std::nullopt;  // the reason ends in these formats' extensions
};

constexpr Wording kWordings[] = {
    {FileReadFailure::Missing, {}, "cannot open ", "", "no such file"},
    {FileReadFailure::Folder, {}, "cannot open ", "", "it is a folder, not a file"},
    {FileReadFailure::NotRegularFile, {}, "cannot open ", "", "it is a device, a pipe or a socket, not a regular file"},
    {FileReadFailure::Unreadable, {}, "cannot read ", "", "read error"},
    {FileReadFailure::TooLarge, {}, "cannot read ", "", "too large to hold in memory"},
    {ListReadFailure::UnknownFormat, {}, "", " is not a list", "a list's name ends in ", ListedFormats::Read},
    {ListReadFailure::FormatNotRead, ListFormat::Csv, "cannot read ", "", "a CSV list is written, never read"},
    {ListReadFailure::FormatNotRead, ListFormat::Text, "cannot read ", "", "a text export is written, never read"},
    {ListReadFailure::Empty, {}, "", " is not a list", "it is empty"},
    {ListReadFailure::Damaged, ListFormat::Xml, "", " is not a list", "not well-formed XML, or not in GBK"},
    {ListReadFailure::Damaged, ListFormat::Json, "", " is not a list", "not valid JSON, or not in UTF-8"},
    {ListReadFailure::NotAList, ListFormat::Xml, "", " is not a list", "its root element is not UpdateList"},
    {ListReadFailure::NotAList, ListFormat::Json, "", " is not a list", "it has no \"data\" array of rows"},
    {ListWriteFailure::UnknownFormat, {}, "cannot write ", "", "unknown list format; the name must end in ",
     ListedFormats::All},
    {ListWriteFailure::TargetIsFolder, {}, "cannot write ", "", "it is a folder"},
    {ListWriteFailure::NotEncodable, ListFormat::Xml, "cannot write ", "", "a name is not valid UTF-8"},
    {ListWriteFailure::NotEncodable, ListFormat::Json, "cannot write ", "", "a name is not valid UTF-8"},
    {ListWriteFailure::NotEncodable, ListFormat::Csv, "cannot write ", "", "a name holds a character GBK lacks"},
    {ListWriteFailure::NotEncodable, ListFormat::Text, "cannot write ", "", "a name holds a character GBK lacks"},
    {ListWriteFailure::FileNotWritten, {}, "cannot write ", "", "write error"},
};

const Wording* FindWording(ResultKind kind, ListFormat format) {
  for (const Wording& wording : kWordings) {
    if (wording.kind == kind && (!wording.format || *wording.format == format)) return &wording;
  }
  return nullptr;
}

std::string Reason(const Wording* wording, int systemError) {
  std::string reason = SystemErrorText(systemError);
  if (reason.empty() && wording) {
    reason = wording->reason;
    if (wording->extensions) reason += FormatExtensions(*wording->extensions, ".");
  }
  return reason;
}

std::string Listed(ListedFormats which, std::string_view ListFormatRule::*word, std::string_view prefix,
                   std::string_view lastJoint) {
  std::vector<std::string_view> words;
  for (const ListFormatRule& rule : ListFormats()) {
    if (which == ListedFormats::All || rule.parse) words.push_back(rule.*word);
  }
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? lastJoint : ", ";
    text.append(prefix).append(words[i]);
  }
  return text;
}

std::string ProblemBecause(ResultKind kind, ListFormat format, std::string_view path, const std::string& reason) {
  const Wording* wording = FindWording(kind, format);
  if (!wording) return "cannot use " + std::string(path);  // every kind has its words
  // For example, UnknownFormat while reading notes.md gives "notes.md is not a list: a list's name
  // ends in .xml or .json".
  return std::string(wording->before) + std::string(path) + std::string(wording->after) + ": " + reason;
}

std::string Problem(ResultKind kind, ListFormat format, int systemError, std::string_view path) {
  return ProblemBecause(kind, format, path, Reason(FindWording(kind, format), systemError));
}

// The row a publisher has to rename, counted from 1 as the file's lines are.
std::string UnencodableReason(const UnencodableLine& line) {
  // line.row counts from 0, so row 4 is shown as "row 5".
  return "row " + std::to_string(line.row + 1) + " holds a character GBK lacks: " + ShownText(line.text);
}

FileReadError WhyNotOpened(const std::string& path) {
  ReadOnlyFile file;
  std::optional<FileReadError> why = OpenOrWhy(file, path);
  // The file may open now although it failed before. The answer is then Unreadable, so the caller
  // still gets a reason, "read error" at the least.
  return why ? *why : FileReadError{FileReadFailure::Unreadable};
}

}  // namespace

std::string FileReadProblem(const FileReadError& error, std::string_view path) {
  // The format is only a filler here: the rows for file failures name none, so any value finds the
  // same wording.
  return Problem(error.failure, ListFormat::Xml, error.systemError, path);
}

std::string FileWriteProblem(const FileWriteError& error, std::string_view path) {
  return Problem(ListWriteFailure::FileNotWritten, ListFormat::Xml, error.systemError, path);
}

std::string OpenProblem(const std::string& path) { return FileReadProblem(WhyNotOpened(path), path); }

std::string OpenReason(const std::string& path) {
  const FileReadError why = WhyNotOpened(path);
  return Reason(FindWording(why.failure, ListFormat::Xml), why.systemError);
}

std::string FormatExtensions(ListedFormats which, std::string_view prefix, std::string_view lastJoint) {
  return Listed(which, &ListFormatRule::extension, prefix, lastJoint);
}

std::string FormatNames(ListedFormats which) { return Listed(which, &ListFormatRule::name, {}, " or "); }

std::string ListReadProblem(const ListReadError& error, std::string_view path) {
  // Tested first because the cause lies in error.file, system error included; error.format plays
  // no part in it.
  if (error.failure == ListReadFailure::FileNotRead) return FileReadProblem(error.file, path);
  return Problem(error.failure, error.format, 0, path);
}

std::string ListWriteProblem(const ListWriteError& error, std::string_view path) {
  if (error.failure == ListWriteFailure::FileNotWritten) return FileWriteProblem(error.file, path);
  // When the offending line is known, its row and text replace the table's general reason: "cannot
  // write out.csv: row 5 holds a character GBK lacks: ...".
  if (error.unencodable) {
    return ProblemBecause(error.failure, error.format, path, UnencodableReason(*error.unencodable));
  }
  // 0 is passed because these failures carry no system error, which leaves the reason to the
  // table.
  return Problem(error.failure, error.format, 0, path);
}

void ReportProblem(std::ostream& err, std::string_view command, std::string_view problem) {
  err << "tarvelo-cli " << command << ": " << problem << '\n';
}

}  // namespace tarvelo::cli
