/*
 * Shows the two dialogs that pick sources and turns their answers into UTF-8 paths.
 * ChooseSourceFiles hands its whole zero-filled buffer to SelectedFilePaths, which finds the end
 * of the selection by itself, while ChooseSourceFolder passes on the folder dialog's text.
 */
#include "app/processing/win/source_pickers.h"

#include <commdlg.h>

#include <vector>

#include "common/utf8.h"
#include "win/folder_dialog.h"

namespace tarvelo {

std::vector<std::string> SelectedFilePaths(std::wstring_view result) {
  std::vector<std::wstring> pieces;
  size_t start = 0;
  // An empty piece ends the list, so the unused rest of the buffer is not read. A view that ends
  // without a NUL still yields its last piece.
  while (start < result.size() && result[start] != L'\0') {
    size_t end = result.find(L'\0', start);
    if (end == std::wstring_view::npos) end = result.size();
    pieces.emplace_back(result.substr(start, end - start));
    start = end + 1;
  }
  if (pieces.empty()) return {};
  std::vector<std::string> paths;
  // A lone piece is already a full path; the pieces D:\app, a.dll and b.dll become D:\app\a.dll
  // and D:\app\b.dll.
  if (pieces.size() == 1) {
    paths.push_back(WideToUtf8(pieces[0]));
  } else {
    std::wstring folder = pieces[0];
    if (folder.back() != L'\\') folder += L'\\';  // a drive root already ends in one
    for (size_t i = 1; i < pieces.size(); ++i) paths.push_back(WideToUtf8(folder + pieces[i]));
  }
  return paths;
}

std::vector<std::string> ChooseSourceFiles(HWND owner) {
  std::vector<wchar_t> names(kFileNameBufferBytes / sizeof(wchar_t), L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = L"所有文件\0*.*\0";
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = names.data();
  dialog.nMaxFile = static_cast<DWORD>(names.size());
  dialog.lpstrTitle = L"请选择文件";
  dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST;
  if (!GetOpenFileNameW(&dialog)) return {};
  return SelectedFilePaths(std::wstring_view(names.data(), names.size()));
}

std::string ChooseSourceFolder(HWND owner) { return ShowFolderDialog(owner, "请选择文件夹"); }

}  // namespace tarvelo
