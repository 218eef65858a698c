/*
 * Turns a request into the settings of a Windows common dialog, runs it and returns the path as
 * UTF-8. The settings hold bare pointers into a DialogTexts and a path buffer, so each Show
 * function keeps both as locals until RunDialog is done. The same buffer carries the suggested
 * name in and the chosen path out.
 */
#include "win/file_dialogs.h"

#include <commdlg.h>

#include "common/utf8.h"

namespace tarvelo {
namespace {

// The dialog's filter list: pieces separated by NULs, ended by two NULs.
std::wstring FilterList(std::string_view filter) {
  std::wstring list;
  for (const std::string& piece : SplitFilterText(filter)) {
    list += Utf8ToWide(piece);
    list += L'\0';
  }
  // "Text|*.txt" becomes Text, NUL, *.txt, NUL, and this last NUL closes the list.
  list += L'\0';
  return list;
}

std::wstring CurrentFolder() {
  // With no buffer the call returns the size including the terminating null; the second call
  // returns the length without it.
  DWORD length = GetCurrentDirectoryW(0, nullptr);
  std::wstring folder(length, L'\0');
  DWORD copied = GetCurrentDirectoryW(length, folder.data());
  folder.resize(copied < length ? copied : 0);
  return folder;
}

struct DialogTexts {
  std::wstring initialFolder;
  std::wstring title;
  std::wstring filter;
};

std::string RunDialog(OPENFILENAMEW& dialog, bool save, bool keepFolder, std::vector<wchar_t>& buffer) {
  const std::wstring remembered = CurrentFolder();
  BOOL confirmed = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  // The dialog may change the process's current folder, so it is put back before the cancel check
  // returns.
  if (!keepFolder) SetCurrentDirectoryW(remembered.c_str());
  if (!confirmed) return {};
  return WideToUtf8(std::wstring(buffer.data()));
}

OPENFILENAMEW DialogSettings(HWND owner, const DialogTexts& texts, std::vector<wchar_t>& buffer) {
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  // An empty filter yields only the closing NUL, a size of 1, and the dialog then gets no filter
  // at all.
  dialog.lpstrFilter = texts.filter.size() > 1 ? texts.filter.c_str() : nullptr;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = kPathBufferLength;
  dialog.lpstrInitialDir = texts.initialFolder.c_str();
  dialog.lpstrTitle = texts.title.c_str();
  dialog.Flags = 0;  // no overwrite prompt, no existence checks: the callers decide
  return dialog;
}

}  // namespace

// "a|b|" gives a and b, since the loop ends once start reaches the end. An empty piece in the
// middle is kept, so descriptions and patterns stay paired.
std::vector<std::string> SplitFilterText(std::string_view filter) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start < filter.size()) {
    size_t bar = filter.find('|', start);
    if (bar == std::string_view::npos) bar = filter.size();
    pieces.emplace_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  return pieces;
}

std::string ShowSaveFileDialog(HWND owner, const SaveDialogRequest& request) {
  DialogTexts texts{request.initialFolder ? Utf8ToWide(*request.initialFolder) : CurrentFolder(),
                    Utf8ToWide(request.title.value_or("保存文件")),
                    FilterList(request.filter.value_or(kDefaultSaveFilter))};
  std::vector<wchar_t> buffer(kPathBufferLength, L'\0');
  std::wstring name = Utf8ToWide(request.defaultName.value_or(""));
  // Copies at most 511 characters, so the zero-filled buffer keeps its terminating null; a longer
  // name is cut.
  name.copy(buffer.data(), kPathBufferLength - 1);
  OPENFILENAMEW dialog = DialogSettings(owner, texts, buffer);
  int index = request.filterIndex.value_or(1);
  // Filter indexes count from 1, and 0 would mean the custom filter, so 0 is taken as the first.
  dialog.nFilterIndex = static_cast<DWORD>(index == 0 ? 1 : index);
  // Present but empty: the dialog appends the selected filter's extension to a bare name.
  dialog.lpstrDefExt = L"";
  return RunDialog(dialog, true, request.keepFolder.value_or(false), buffer);
}

std::string ShowOpenFileDialog(HWND owner, const OpenDialogRequest& request) {
  DialogTexts texts{request.initialFolder ? Utf8ToWide(*request.initialFolder) : CurrentFolder(),
                    Utf8ToWide(request.title.value_or("打开文件")),
                    FilterList(request.filter.value_or(kDefaultOpenFilter))};
  // The zeros matter: a buffer that starts with a null tells the dialog there is no suggested
  // name.
  std::vector<wchar_t> buffer(kPathBufferLength, L'\0');
  OPENFILENAMEW dialog = DialogSettings(owner, texts, buffer);
  dialog.nFilterIndex = 1;
  return RunDialog(dialog, false, request.keepFolder.value_or(false), buffer);
}

}  // namespace tarvelo
