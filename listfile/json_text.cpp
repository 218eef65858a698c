/*
 * Wraps the library's dump, whose default error handler throws on invalid UTF-8.
 */
#include "listfile/json_text.h"

namespace tarvelo {

std::string JsonText(const JsonValue& document) {
  return document.dump(2, ' ', false, JsonValue::error_handler_t::replace) + "\n";
}

}  // namespace tarvelo
