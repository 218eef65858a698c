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

// A name on a line that holds more than the name, as diff's "moved OLD -> NEW", in a
// form a script can split and undo. It stays as it is unless it holds " -> " or a
// control character (as ShownText takes them) or begins with '"'; then it is written in
// double quotes as C writes a string: \" \\ \n \t \r, and \xhh for each byte of the
// other control characters. Every other byte, also of a name that is not UTF-8, as it is.
std::string QuotedWhereNeeded(std::string_view name);

}  // namespace tarvelo::cli
