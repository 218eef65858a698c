// The text export: one line per row from a template holding "[FILE_NAME]", "[MD5]" and
// "[SIZE]", built in UTF-8 and written in GBK.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "listfile/list_bytes.h"
#include "model/entry_list.h"

namespace tarvelo {

inline constexpr std::string_view kDefaultExportTemplate = "[MD5]|[SIZE]|[FILE_NAME]";

// Replaces the placeholders, ignoring ASCII case, in one pass over the template: what
// a value brings (a file named "a[SIZE].txt") is written as it is, never replaced again.
std::string BuildExportLine(std::string_view templateText, const std::string& fileName,
                            const std::string& md5, int64_t size);

// One line per row joined by "\r\n", none after the last.
std::string BuildExportText(std::string_view templateText, const EntryList& entries);

// The file: BuildExportText in GBK. When GBK cannot hold a line, no bytes but the first
// such line, so the user learns which row to rename instead of finding a '?' in the file.
ListBytes FormatTextExport(std::string_view templateText, const EntryList& entries);

}  // namespace tarvelo
