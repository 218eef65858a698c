// The list and its signature fetched from an http(s) URL, whole and up to a bound, and
// the words for why a transfer failed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "update/http_download.h"

namespace tarvelo::cli {

// What is read whole before it is checked, and the most it may be: a server sending
// without end, or a file of any size where a signature should be, is cut off there
// rather than filling memory.
struct WholeRead {
  const char* what;  // for "too large to be a …"
  int64_t maxBytes;
};
// Far above any real list (a million rows take about 150 MB).
inline constexpr WholeRead kListRead{"list", int64_t{1} << 30};
// The bound verify-signature reads a signature with (signing's kMaxMinisignFileBytes).
inline constexpr WholeRead kSignatureRead{"signature", 64 * 1024};

// "too large to be a list (more than 1 GiB)"
std::string TooLargeText(const WholeRead& read);

struct FetchProblem {
  std::string reason;    // follows "cannot read URL: "
  // Exit status 2: the server answered with an error status, as for a missing file, or
  // this build has no transport.
  bool refused = false;
};

std::optional<FetchProblem> FetchWhole(const std::string& url, const WholeRead& read, const HttpLimits& limits,
                                       std::string& bytes);

// Why a transfer failed, in words, for a message that names the URL.
std::string HttpProblemText(const HttpOutcome& outcome, const HttpLimits& limits);

}  // namespace tarvelo::cli
