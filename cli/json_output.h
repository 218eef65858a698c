// The CLI's --json documents, written by the one JSON writer (listfile/json_text.h), so
// they share one layout and one escaping with what the tool exports.
#pragma once

#include <string>
#include <string_view>

#include "listfile/json_text.h"

namespace tarvelo::cli {

// One line of a report as an object: {"kind": "changed", "name": "a.txt"}.
JsonValue FindingJson(std::string_view kind, const std::string& name);

}  // namespace tarvelo::cli
