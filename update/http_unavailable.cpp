// Builds without an HTTP library (the static 32-bit test build) still read folders.
#include "update/http_download.h"

namespace tarvelo {

HttpOutcome HttpGet(const std::string&, int64_t, const HttpLimits&, HttpReceiver&) {
  return {HttpProblem::Unavailable, 0, ""};
}

}  // namespace tarvelo
