// Names a Windows client may take for another file's 8.3 short name. Windows and Wine
// give a file whose name is no 8.3 name a second, short one, and open the file by
// either: a row named `LONGFI~1.TXT` can reach `longfilename.txt`, and `_TAR~KDA\x`
// Wine's `.tarvelo`. What reaches a file this way is known only on the client, so a
// list keeps clear of every name of the shape.
#pragma once

#include <string_view>

namespace tarvelo {

// The shape of a generated short name, in any letter case: a base (the component up to
// its last '.', or all of it) of one to eight characters, an extension of at most three,
// every character one an 8.3 name holds (ASCII letters and digits, any of
// ! # $ % & ' ( ) - @ ^ _ ` { } ~, or a character beyond ASCII, which an OEM code page
// may hold: code page 936 makes 新建文~1.TXT), and in the base a '~' after its first
// character with an ASCII letter or digit right after it. That holds Windows' LONGFI~1.TXT,
// PROGR~10 and, past four names alike, LO1A2B~1.TXT, and Wine's hashed _TAR~KDA and
// AB~~~X2Q.TXT. A leading '~' alone (Word's ~WRL0001.tmp) is not the shape: no generator
// starts a short name with one.
bool HasShortNameShape(std::string_view component);

// Whether any '\' or '/' separated component of a list name has that shape.
bool NamesAShortName(std::string_view name);

}  // namespace tarvelo
