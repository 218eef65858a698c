/*
 * Finds the per-user cache folder on Windows and creates its last level when missing.
 */
#include <windows.h>

#include "common/file_system.h"
#include "common/utf8.h"
#include "app/processing/tool_cache.h"

namespace tarvelo {

std::optional<std::string> ToolCacheFolder() {
  wchar_t base[MAX_PATH * 4];
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", base, ARRAYSIZE(base));
  // 0 means unset or empty; a value too long for the buffer returns the size needed, which is not
  // below the buffer's.
  if (length == 0 || length >= ARRAYSIZE(base)) return std::nullopt;
  std::wstring folder(base, length);
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  folder += L"\\Tarvelo";
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
  std::string utf8 = WideToUtf8(folder);
  // A plain file of that name also yields ERROR_ALREADY_EXISTS, so the folder is checked
  // separately.
  if (!IsDirectory(utf8)) return std::nullopt;
  return utf8;
}

}  // namespace tarvelo
