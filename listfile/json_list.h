// The JSON list file: UTF-8 without a byte order mark, one object whose member "data"
// holds one object per row with the string members file_name, md5 and size.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listfile/list_parse.h"
#include "model/entry_list.h"

namespace tarvelo {

// The whole file in its fixed, TAB-indented layout. Every string escapes '"', '\' and
// control characters and writes '/' as "\/". nullopt when a row's text is not UTF-8.
std::optional<std::string> FormatJsonList(const EntryList& entries);

// The rows of the array "data" (none when it is missing or not an array), each with
// file_name, md5 and size read as text (missing ones empty; size may be a number) and
// the size text filled in; UpdateList when the document is an object whose "data" is an
// array of objects. Damaged for bytes that are not UTF-8 or not JSON; a leading byte
// order mark is skipped.
ListParse ParseJsonList(std::string_view bytes, std::vector<FileEntry>& rows);

}  // namespace tarvelo
