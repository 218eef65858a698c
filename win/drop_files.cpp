#include "win/drop_files.h"

#include "common/utf8.h"

namespace tarvelo {

std::string DroppedText(HDROP drop) {
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  std::string text;
  for (UINT i = 0; i < count; ++i) {
    UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    UINT copied = DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(copied);
    text += WideToUtf8(path);
    if (count > 1) text += "\r\n";
  }
  return text;
}

}  // namespace tarvelo
