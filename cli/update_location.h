// The list and its signature fetched from an http(s) URL, whole and up to a bound, and
// the words for why a transfer failed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "update/http_download.h"

namespace tarvelo::cli {

struct FetchProblem {
  std::string reason;    // follows "cannot read URL: "
  // Exit status 2: the server answered with an error status, as for a missing file, or
  // this build has no transport.
  bool refused = false;
};

std::optional<FetchProblem> FetchWhole(const std::string& url, int64_t maxBytes, const HttpLimits& limits,
                                       std::string& bytes);

// Why a transfer failed, in words, for a message that names the URL.
std::string HttpProblemText(const HttpOutcome& outcome, const HttpLimits& limits);

}  // namespace tarvelo::cli
