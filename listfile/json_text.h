// The one JSON writer of the program's reports: every JSON report, the CLI's --json
// documents and what the tool exports, is made here, so they share one layout and one
// escaping.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace tarvelo {

using JsonValue = nlohmann::ordered_json;

// The document indented by two spaces, its lines ended by LF on every platform, with a
// final line break. Names that are not valid UTF-8 (possible in lists of POSIX file
// names) are written with U+FFFD rather than failing the report.
std::string JsonText(const JsonValue& document);

}  // namespace tarvelo
