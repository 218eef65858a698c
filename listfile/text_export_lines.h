// Builds the lines of a text export from a template holding "[FILE_NAME]", "[MD5]"
// and "[SIZE]". The result is UTF-8; the export converts it to GBK when it writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/entry_list.h"

namespace tarvelo {

inline constexpr std::string_view kDefaultExportTemplate = "[MD5]|[SIZE]|[FILE_NAME]";

// Replaces the placeholders, ignoring ASCII case, in one pass over the template: what
// a value brings (a file named "a[SIZE].txt") is written as it is, never replaced again.
std::string BuildExportLine(std::string_view templateText, const std::string& fileName,
                            const std::string& md5, int64_t size);

// One line per row joined by "\r\n", none after the last.
std::string BuildExportText(std::string_view templateText, const EntryList& entries);

}  // namespace tarvelo
