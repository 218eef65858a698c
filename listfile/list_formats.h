// The list file formats and the one rule that tells them apart: the extension of the
// file's name. The save and open commands and the CLI all go through this table, and
// every text that names the formats (dialog filters, usage, messages) is made from it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"
#include "listfile/list_bytes.h"
#include "listfile/list_parse.h"
#include "model/entry_list.h"

namespace tarvelo {

enum class ListFormat { Xml, Json, Csv, Text };

inline constexpr std::string_view kUnsupportedListFormat = "不支持此类型格式。";

struct ListFormatRule {
  ListFormat format;
  std::string_view extension;  // lower case, without the dot
  std::string_view name;       // in the CLI's English: "an XML or JSON list"
  // The file's bytes; templateText shapes the lines of Text only.
  ListBytes (*formatBytes)(const EntryList& entries, std::string_view templateText);
  // nullptr for the formats that are written but never opened.
  ListParse (*parse)(std::string_view bytes, std::vector<FileEntry>& rows);
  // The tool's words for a file it did not read: a broken file of a format with parse,
  // else the format.
  std::string_view notReadMessage;
  // The file dialogs' names of the format: the save dialog's, and the open dialog's for a
  // format with parse.
  std::string_view saveFilterName;
  std::string_view openFilterName;
  int saveFilterPosition;  // from 1: the save dialog offers the text export second
};

// Every format, in the order the CLI names them and the open dialog offers them.
std::span<const ListFormatRule> ListFormats();

// The rule the extension of the path's last component names (A-Z folded; '/' ends a
// component too, as it does on Linux and in Windows paths typed with it), or nullptr.
const ListFormatRule* FindListFormat(std::string_view path);

// Why a list was not read. The first two concern the format the extension names; the
// others this one file of a format that is read.
enum class ListReadFailure {
  UnknownFormat,  // the extension names no list format
  FormatNotRead,  // a format that is written only (CSV, text)
  FileNotRead,    // the file system's reason is in ListReadError::file
  Empty,
  Damaged,        // not a document of its format
  NotAList,       // a document of its format, but not a list (when only lists are taken)
};

struct ListReadError {
  ListReadFailure failure;
  ListFormat format = ListFormat::Xml;                 // unless the failure is UnknownFormat
  FileReadError file{FileReadFailure::Unreadable, 0};  // for FileNotRead
  // The format is read, but this file could not be.
  bool Broken() const {
    return failure != ListReadFailure::UnknownFormat && failure != ListReadFailure::FormatNotRead;
  }
};

// Which well-formed documents count as lists: the tool opens any (see ListParse); a
// pipeline refuses the other documents as NotAList.
enum class ListDocuments { Any, UpdateListsOnly };

// The rows of the list file at path, read as its extension says.
std::optional<ListReadError> ReadListRows(const std::string& path, std::vector<FileEntry>& rows,
                                          ListDocuments accepted = ListDocuments::Any);

// The rows of a list file's bytes in a format that is read (XML or JSON).
std::optional<ListReadError> ParseListBytes(std::string_view bytes, ListFormat format,
                                            std::vector<FileEntry>& rows, ListDocuments accepted);

// The format bytes of unknown origin (standard input) are in: XML when the first
// character after a byte order mark and white space is '<', else JSON.
ListFormat ListFormatOfBytes(std::string_view bytes);

// The tool's message for a list it did not read.
std::string_view ListReadMessage(const ListReadError& error);

// Why a list was not written.
enum class ListWriteFailure {
  UnknownFormat,   // the extension names no list format
  TargetIsFolder,
  NotEncodable,    // a row's text cannot be written in the format's encoding
  FileNotWritten,  // the file system's reason is in ListWriteError::file
};

struct ListWriteError {
  ListWriteFailure failure;
  ListFormat format = ListFormat::Xml;         // unless the failure is UnknownFormat
  FileWriteError file{};                       // for FileNotWritten
  std::optional<UnencodableLine> unencodable = std::nullopt;  // for NotEncodable, where the format names it
};

// Writes the rows to path in the format its extension names; the target is replaced
// only when everything was written.
std::optional<ListWriteError> WriteListFile(const std::string& path, const EntryList& entries,
                                            std::string_view templateText);

// Whether a list could be written to path, asked before the work that makes it: the path
// is no folder, and its folder takes a new file. The format is not asked.
std::optional<ListWriteError> ProbeListFile(const std::string& path);

}  // namespace tarvelo
