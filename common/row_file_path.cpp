#include "common/row_file_path.h"

#include "common/file_system.h"

namespace tarvelo {

std::string RowFilePath(const std::string& root, const std::string& fileName) {
  std::string path = root;
  if (path.empty() || (path.back() != kPathSeparator && path.back() != '/')) path += kPathSeparator;
  for (char c : fileName) path += c == '\\' ? kPathSeparator : c;
  return path;
}

}  // namespace tarvelo
