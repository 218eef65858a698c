/*
 * Asks the shell for the number of dropped items, then for each path in turn, and returns them as
 * UTF-8.
 */
#include "win/drop_files.h"

#include "common/utf8.h"

namespace tarvelo {

std::vector<std::string> DroppedPaths(HDROP drop) {
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::string> paths;
  for (UINT i = 0; i < count; ++i) {
    UINT length = DragQueryFileW(drop, i, nullptr, 0);
    // The length leaves out the terminating null, so the buffer has one more.
    std::wstring path(length + 1, L'\0');
    UINT copied = DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(copied);
    paths.push_back(WideToUtf8(path));
  }
  return paths;
}

}  // namespace tarvelo
