// Reading and writing list files for the CLI commands, chosen by the file's extension
// as the tool's open and save commands choose.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "model/entry_list.h"

namespace tarvelo::cli {

enum class ListFormat { Xml, Json, Csv, Text };

// The format a path's extension (ASCII case-insensitive) names for writing; nullopt
// for any other extension, so a command can refuse before doing its work.
std::optional<ListFormat> ListFormatForPath(std::string_view path);

// Reads an XML or JSON list into entries (emptied first). On failure writes the tool's
// message and then the path to err, leaves entries empty and returns false.
bool ReadListFile(const std::string& path, EntryList& entries, std::ostream& err);

// The bytes of a list file in the given format; templateText is used by Text only.
// nullopt when a name cannot be written in that format's encoding.
std::optional<std::string> FormatListFile(ListFormat format, const EntryList& entries,
                                          std::string_view templateText);

// Writes the rows to path in the format its extension names. The target is replaced
// only when everything was written; on failure the message ("不支持此类型格式。" or
// "保存失败！") and the path go to err and false is returned.
bool WriteListFile(const std::string& path, const EntryList& entries,
                   std::string_view templateText, std::ostream& err);

}  // namespace tarvelo::cli
