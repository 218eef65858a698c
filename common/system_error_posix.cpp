#include <cerrno>
#include <cstring>

#include "common/system_error.h"

namespace tarvelo {
namespace {

// strerror_r is the GNU one (returning the text) or the XSI one (filling the buffer),
// as the C library chooses; overloads take either.
[[maybe_unused]] const char* TextOf(const char* gnu, const char*) { return gnu; }
[[maybe_unused]] const char* TextOf(int xsi, const char* buffer) { return xsi == 0 ? buffer : ""; }

}  // namespace

int LastSystemError() { return errno; }

std::string SystemErrorText(int code) {
  if (code == 0) return {};
  char buffer[256] = {};
  return TextOf(strerror_r(code, buffer, sizeof buffer), buffer);
}

}  // namespace tarvelo
