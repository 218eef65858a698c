// When a list's FileName is safe for a client to join to its folder: a name that is
// not could make an updater read, write or delete a file outside the folder, open a
// device that blocks or never ends, or write an alternate data stream.
#pragma once

#include <string_view>

namespace tarvelo {

// Safe: relative, made of '\' (or '/') separated components, none of them empty,
// "." or "..", none ending in a dot or a space, none a reserved device name (CON,
// PRN, AUX, NUL, CONIN$, CONOUT$, COM1-COM9, LPT1-LPT9 and COM/LPT with a superscript
// 1-3, with any extension and in any letter case), and no ':' (drive letters,
// alternate streams), none of < > " | ? * (no Windows client can create such a file)
// and no control characters anywhere. A leading separator, a drive letter and the UNC
// and \\?\ forms are therefore all refused.
bool IsSafeListName(std::string_view name);

}  // namespace tarvelo
