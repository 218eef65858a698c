// Text from a list on its way to a terminal or a log.
#pragma once

#include <string>
#include <string_view>

namespace tarvelo::cli {

// A list may come from anyone, and a control character in a name (an ESC sequence)
// would rewrite the reader's terminal. Control bytes (below 0x20, and 0x7F) and the C1
// controls as UTF-8 (U+0080 to U+009F) become \xhh per byte; everything else, '\'
// included (the lists' separator), stays as it is. JSON output escapes in its own way.
std::string ShownText(std::string_view text);

}  // namespace tarvelo::cli
