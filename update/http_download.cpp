/*
 * The parts of downloading that need no transport: limits, the rate check and the building of
 * URLs.
 */
#include "update/http_download.h"

#include <cstdio>
#include <cstdlib>

namespace tarvelo {
namespace {

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

HttpLimits HttpLimitsFromEnvironment() {
  HttpLimits limits;
  const char* text = std::getenv("TARVELO_HTTP_TIMEOUTS");
  int connect = 0, stall = 0;
  // Both times or neither: "5,10" sets them, while "5" or "5,0" leaves both defaults.
  if (text && std::sscanf(text, "%d,%d", &connect, &stall) == 2 && connect > 0 && stall > 0) {
    limits.connectSeconds = connect;
    limits.stallSeconds = stall;
  }
  return limits;
}

bool KeepsRate(RateWindow& window, int64_t nowMs, int64_t totalBytes, const HttpLimits& limits) {
  const int64_t windowMs = int64_t{limits.stallSeconds} * 1000;
  if (nowMs - window.startMs < windowMs) return true;
  // With the defaults a window needs 60 * 1024 = 61440 bytes. The product is taken in 64 bits, so
  // large limits do not overflow an int.
  if (totalBytes - window.startBytes < int64_t{limits.stallSeconds} * limits.minBytesPerSecond) return false;
  window = {nowMs, totalBytes};
  return true;
}

bool IsHttpUrl(std::string_view location) {
  return location.starts_with("http://") || location.starts_with("https://");
}

std::string RowFileUrl(const std::string& base, const std::string& fileName) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = base;
  if (url.empty() || url.back() != '/') url += '/';
  for (char c : fileName) {
    // char may be signed, and a negative value would index outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '/') {
      url += '/';
    } else if (Unreserved(byte)) {
      url += c;
    } else {
      // A space becomes %20, and '%' itself %25, so names must not arrive already encoded.
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 15];
    }
  }
  return url;
}

std::string UrlFolder(const std::string& url) {
  const size_t schemeEnd = url.find("://");
  const size_t slash = url.rfind('/');
  if (slash == std::string::npos || (schemeEnd != std::string::npos && slash < schemeEnd + 3)) return url + '/';
  return url.substr(0, slash + 1);
}

}  // namespace tarvelo
