// Where a list row's file lies under a folder: rows name files with '\' whatever the
// platform that reads them.
#pragma once

#include <string>

namespace tarvelo {

// The root, a separator unless it ends in one, and the name with '\' read as the
// platform's separator.
std::string RowFilePath(const std::string& root, const std::string& fileName);

}  // namespace tarvelo
