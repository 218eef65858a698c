/*
 * Turns JSON documents into text and builds the objects for findings.
 */
#include "cli/json_output.h"

namespace tarvelo::cli {

std::string JsonText(const JsonValue& document) {
  return document.dump(2, ' ', false, JsonValue::error_handler_t::replace) + "\n";
}

JsonValue FindingJson(std::string_view kind, const std::string& name) {
  return {{"kind", kind}, {"name", name}};
}

}  // namespace tarvelo::cli
