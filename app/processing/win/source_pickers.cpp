#include "app/processing/win/source_pickers.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <vector>

#include "common/utf8.h"

namespace tarvelo {

std::vector<std::string> SelectedFilePaths(std::wstring_view result) {
  std::vector<std::wstring> pieces;
  size_t start = 0;
  while (start < result.size() && result[start] != L'\0') {
    size_t end = result.find(L'\0', start);
    if (end == std::wstring_view::npos) end = result.size();
    pieces.emplace_back(result.substr(start, end - start));
    start = end + 1;
  }
  if (pieces.empty()) return {};
  std::vector<std::string> paths;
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

std::string ChooseSourceFolder(HWND owner) {
  // The folder chooser needs COM on this thread; a second initialisation is harmless.
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  wchar_t display[MAX_PATH] = {};
  BROWSEINFOW browse{};
  browse.hwndOwner = owner;
  browse.pszDisplayName = display;
  browse.lpszTitle = L"请选择文件夹";
  browse.ulFlags = BIF_EDITBOX;
  std::string chosen;
  if (PIDLIST_ABSOLUTE folder = SHBrowseForFolderW(&browse)) {
    std::vector<wchar_t> path(32768, L'\0');
    if (SHGetPathFromIDListEx(folder, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT)) {
      chosen = WideToUtf8(path.data());
    }
    CoTaskMemFree(folder);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return chosen;
}

}  // namespace tarvelo
