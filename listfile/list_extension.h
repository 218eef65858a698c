// The extension that decides how a list file is written or read.
#pragma once

#include <string>
#include <string_view>

namespace tarvelo {

// GetExtension of the path's last component, with A-Z folded to lower case. '/' ends
// a component too, as it does on Linux and in Windows paths typed with it.
std::string ListFileExtension(std::string_view path);

}  // namespace tarvelo
