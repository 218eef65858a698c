// The line a scan closes its stderr with, for tests about what comes before it.
#pragma once

#include <string>

namespace tarvelo::testing {

// err without its last line when that is the scan's summary
// ("tarvelo-cli scan: N files, ..."); otherwise err as it is.
inline std::string ErrBeforeSummary(const std::string& err) {
  const std::string start = "tarvelo-cli scan: ";
  const size_t at = err.rfind(start);
  // A progress line erased with '\r' leaves the cursor at the start of its line too.
  const bool atLineStart = at != std::string::npos && (at == 0 || err[at - 1] == '\n' || err[at - 1] == '\r');
  if (!atLineStart || err.find('\n', at) != err.size() - 1) return err;
  const size_t words = err.find(" files, ", at);
  if (words == std::string::npos || err.find_first_not_of("0123456789", at + start.size()) != words) return err;
  return err.substr(0, at);
}

}  // namespace tarvelo::testing
