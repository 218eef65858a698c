/*
 * Converts between UTF-8 and code page 936 by way of UTF-16, measuring the output with one call
 * and filling it with a second.
 */
#include <windows.h>

#include "common/gbk.h"
#include "common/utf8.h"

namespace tarvelo {
namespace {

constexpr UINT kGbkCodePage = 936;

}  // namespace

std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
  if (!IsValidUtf8(utf8)) return std::nullopt;
  // Handled apart, because a length of 0 from the conversion call means failure.
  if (utf8.empty()) return std::string();
  std::wstring wide = Utf8ToWide(utf8);
  BOOL usedDefault = FALSE;
  // The flag stops look-alike replacements, and usedDefault reports a character that has no GBK
  // form, so such text is refused, not altered.
  int length = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                   nullptr, 0, nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return std::nullopt;
  std::string gbk(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), gbk.data(),
                      length, nullptr, &usedDefault);
  if (usedDefault) return std::nullopt;
  return gbk;
}

std::optional<std::string> GbkToUtf8(std::string_view gbk) {
  if (gbk.empty()) return std::string();
  // MB_ERR_INVALID_CHARS makes invalid bytes fail with length 0 instead of being replaced.
  int length = MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(), static_cast<int>(gbk.size()),
                                   nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(), static_cast<int>(gbk.size()), wide.data(),
                      length);
  return WideToUtf8(wide);
}

}  // namespace tarvelo
