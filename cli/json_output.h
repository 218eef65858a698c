// The one JSON writer of the CLI: every --json document is made here, so they share one
// layout and one escaping.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarvelo::cli {

using JsonValue = nlohmann::ordered_json;

// The document indented by two spaces, its lines ended by LF on every platform, with a
// final line break. Names that are not valid UTF-8 (possible in lists of POSIX file
// names) are written with U+FFFD rather than ending the command.
std::string JsonText(const JsonValue& document);

// One line of a report as an object: {"kind": "changed", "name": "a.txt"}.
JsonValue FindingJson(std::string_view kind, const std::string& name);

}  // namespace tarvelo::cli
