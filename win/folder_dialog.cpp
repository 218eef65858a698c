/*
 * Asks for a folder with the file dialog and falls back to the folder browser when that dialog
 * cannot be had. The two outcomes are kept apart by the optional: nullopt means the dialog could
 * not be set up, while an empty text means it was set up and nothing was chosen. Only nullopt
 * leads to the browser, so a cancel does not open a second dialog.
 */
#include "win/folder_dialog.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <optional>
#include <vector>

#include "common/utf8.h"

namespace tarvelo {
namespace {

// The file dialog in folder mode; nullopt when the system cannot make one that picks
// folders.
std::optional<std::string> ChooseInFileDialog(HWND owner, const std::wstring& title) {
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) {
    return std::nullopt;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // The flags are added to the dialog's own defaults, which SetOptions would otherwise replace.
  if (FAILED(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST))) {
    dialog->Release();
    return std::nullopt;
  }
  dialog->SetTitle(title.c_str());
  std::string chosen;
  IShellItem* item = nullptr;
  if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResult(&item))) {
    PWSTR path = nullptr;
    if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      chosen = WideToUtf8(path);
      // The shell allocated the path, and the caller frees it with CoTaskMemFree.
      CoTaskMemFree(path);
    }
    item->Release();
  }
  dialog->Release();
  return chosen;
}

std::string ChooseInFolderBrowser(HWND owner, const std::wstring& title) {
  wchar_t display[MAX_PATH] = {};
  BROWSEINFOW browse{};
  browse.hwndOwner = owner;
  browse.pszDisplayName = display;
  browse.lpszTitle = title.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  std::string chosen;
  if (PIDLIST_ABSOLUTE folder = SHBrowseForFolderW(&browse)) {
    // Room for a path well beyond MAX_PATH, which SHGetPathFromIDListEx can fill.
    std::vector<wchar_t> path(32768, L'\0');
    if (SHGetPathFromIDListEx(folder, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT)) {
      chosen = WideToUtf8(path.data());
    }
    CoTaskMemFree(folder);
  }
  return chosen;
}

}  // namespace

std::string ShowFolderDialog(HWND owner, std::string_view title) {
  // Both dialogs need COM, apartment-threaded, on this thread; the program's start
  // already did that, and a second initialisation is harmless.
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::wstring wideTitle = Utf8ToWide(title);
  std::optional<std::string> chosen = ChooseInFileDialog(owner, wideTitle);
  if (!chosen) chosen = ChooseInFolderBrowser(owner, wideTitle);
  // Each successful CoInitializeEx, S_FALSE for an already initialised thread included, needs its
  // own CoUninitialize; a failed one must have none.
  if (SUCCEEDED(com)) CoUninitialize();
  // Holds a value by now, since the browser returns a text in every case.
  return *chosen;
}

}  // namespace tarvelo
