// How a client declares VF_GetFileMD5, shown in the library's usage window.
#pragma once

#include <string_view>

namespace tarvelo {

// Twelve lines joined by CR LF, no line break after the last; 302 bytes in GBK.
extern const std::string_view kLibraryUsageText;

}  // namespace tarvelo
