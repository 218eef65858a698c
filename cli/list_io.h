// Reading and writing list files for the CLI commands, by the formats' table as the
// tool's open and save commands do; what went wrong goes to the error stream.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "listfile/list_formats.h"
#include "model/entry_list.h"

namespace tarvelo::cli {

// True when path's extension names a format the commands can write; otherwise writes
// "不支持此类型格式。" and the path to err, so a command can refuse before its work.
bool CheckOutputFormat(const std::string& path, std::ostream& err);

// Reads an XML or JSON list into entries (emptied first). On failure writes the tool's
// message and then the path to err, leaves entries empty and returns false.
bool ReadListFile(const std::string& path, EntryList& entries, std::ostream& err);

// Writes the rows to path in the format its extension names. The target is replaced
// only when everything was written; on failure the message ("不支持此类型格式。" or
// "保存失败！") and the path go to err and false is returned.
bool WriteListFile(const std::string& path, const EntryList& entries,
                   std::string_view templateText, std::ostream& err);

}  // namespace tarvelo::cli
