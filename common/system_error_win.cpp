/*
 * Asks the system for an error's message as UTF-16, in English first and then in its default
 * language, trims the end and converts it to UTF-8, or gives the bare number.
 */
#include <windows.h>

#include "common/system_error.h"
#include "common/utf8.h"

namespace tarvelo {

int LastSystemError() { return static_cast<int>(GetLastError()); }

std::string SystemErrorText(int code) {
  if (code == 0) return {};
  // Without the ignore flag, a message holding %1 would need arguments, and none are passed.
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  wchar_t buffer[512];
  DWORD length = FormatMessageW(flags, nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                buffer, sizeof buffer / sizeof buffer[0], nullptr);
  // A system without English messages has its own language's.
  if (length == 0) {
    length = FormatMessageW(flags, nullptr, static_cast<DWORD>(code), 0, buffer, sizeof buffer / sizeof buffer[0],
                            nullptr);
  }
  if (length == 0) return "system error " + std::to_string(code);
  while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' || buffer[length - 1] == L' ' ||
                        buffer[length - 1] == L'.')) {
    --length;
  }
  // The trimmed length bounds the view, not the terminator.
  return WideToUtf8(std::wstring_view(buffer, length));
}

}  // namespace tarvelo
