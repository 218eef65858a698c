#include <windows.h>

#include <string_view>

#include "common/utf8.h"
#include "common/windows_name.h"
#include "update/long_names.h"

namespace tarvelo {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool Missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// The last component of the handle's final path, which the file system gives with the
// long name of every component however the file was opened.
bool FinalName(HANDLE file, std::wstring& name) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                                   FILE_NAME_NORMALIZED);
    if (length == 0) return false;
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length);  // the size it needs, the closing null included
  }
  const size_t separator = path.find_last_of(L"\\/");
  name = separator == std::wstring::npos ? path : path.substr(separator + 1);
  return true;
}

}  // namespace

LongNameCheck NamesItsOwnLongName(const std::string& root, const std::string& relative) {
  if (relative.empty()) return {};
  std::string path = root;
  if (!path.empty() && !IsSeparator(path.back())) path += '\\';
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < relative.size() && !IsSeparator(relative[end])) ++end;
    const std::string_view component = std::string_view(relative).substr(start, end - start);
    path.append(component);
    const std::string rowPath = relative.substr(0, end);
    // No access asked: opening for nothing but the name conflicts with no program's
    // sharing, and the link itself is opened, never what it points to.
    HANDLE file = CreateFileW(Utf8ToWide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (Missing(error)) return {};
      return {false, rowPath, "", static_cast<int>(error)};
    }
    std::wstring longName;
    BY_HANDLE_FILE_INFORMATION information;
    const bool read = FinalName(file, longName) && GetFileInformationByHandle(file, &information);
    const DWORD error = read ? 0 : GetLastError();
    CloseHandle(file);
    if (!read) return {false, rowPath, "", static_cast<int>(error)};
    const std::string named = WideToUtf8(longName);
    if (WindowsNameKey(named) != WindowsNameKey(component)) return {false, rowPath, named, 0};
    // Nothing lies below a file; what lies past a link is the link's own question.
    const DWORD attributes = information.dwFileAttributes;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) break;
    if (end == relative.size()) break;
    path += '\\';
    start = end + 1;
  }
  return {};
}

}  // namespace tarvelo
