/*
 * Writes a message's text to the error stream, leaving out its caption and icon.
 */
#include "cli/console_port.h"

#include <ostream>

#include "common/text.h"

namespace tarvelo::cli {

void ConsolePort::ShowMessage(WindowId, std::string_view text, std::string_view, MessageIcon) {
  err_ << ReplaceAllText(text, "\r\n", "\n", true) << '\n';
}

}  // namespace tarvelo::cli
