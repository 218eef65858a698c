#include "common/text.h"
#include "update/curl_library_posix.h"
#include "update/http_download.h"
#include "update/http_redirect.h"

namespace tarvelo {
namespace {

struct Transfer {
  const CurlLibrary* lib = nullptr;
  CURL* curl = nullptr;
  int64_t from = 0;
  HttpReceiver* receiver = nullptr;
  bool begun = false;
  bool badStatus = false;
  bool stopped = false;
  std::string url{};       // asked for now
  std::string location{};  // the answer's Location header
  std::string redirect{};  // where an answer that redirects leads, made whole
  char error[CURL_ERROR_SIZE] = "";
};

long ResponseCode(const CurlLibrary& lib, CURL* curl) {
  long code = 0;
  lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Decides from the status whether the body is the file (from which offset) before any
// byte of it is taken; a 404 page or a redirect's body is never taken for the file. The
// body of a redirect is not read at all.
bool BeginOnce(Transfer& transfer) {
  if (transfer.begun) return true;
  const long code = ResponseCode(*transfer.lib, transfer.curl);
  if (IsRedirect(code) && !transfer.location.empty()) {
    transfer.redirect = ResolveLocation(transfer.url, transfer.location);
    return false;
  }
  if (code != 200 && !(code == 206 && transfer.from > 0)) {
    transfer.badStatus = true;
    return false;
  }
  transfer.begun = true;
  if (!transfer.receiver->Begin(code == 206 ? transfer.from : 0)) {
    transfer.stopped = true;
    return false;
  }
  return true;
}

// Keeps the Location of the answer being read (curl works out where a redirect leads
// only once its body was read whole, and that body is never read). Each status line
// begins an answer of its own, as after "100 Continue".
size_t TakeHeader(char* bytes, size_t size, size_t count, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  const std::string_view line(bytes, size * count);
  constexpr std::string_view kLocation = "location:";
  if (line.starts_with("HTTP/")) {
    transfer.location.clear();
  } else if (line.size() > kLocation.size() && EqualsIgnoringAsciiCase(line.substr(0, kLocation.size()), kLocation)) {
    const std::string_view value = line.substr(kLocation.size());
    const size_t first = value.find_first_not_of(" \t");
    const size_t last = value.find_last_not_of(" \t\r\n");
    transfer.location = first == std::string_view::npos ? "" : std::string(value.substr(first, last - first + 1));
  }
  return size * count;
}

size_t TakeBody(char* bytes, size_t size, size_t count, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  const size_t length = size * count;
  // Returning a count other than length makes libcurl abort with a write error; the flags in
  // transfer keep the real reason.
  if (!BeginOnce(transfer)) return 0;
  if (!transfer.receiver->Take(bytes, length)) {
    transfer.stopped = true;
    return 0;
  }
  return length;
}

// curl gives up on a silent server and a dripping one alike: what arrived tells them apart.
HttpProblem TimedOut(const CurlLibrary& lib, CURL* curl) {
  curl_off_t connected = 0, body = 0;
  long headers = 0;
  lib.easyGetinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
  if (connected == 0) return HttpProblem::ConnectTimedOut;
  lib.easyGetinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &body);
  lib.easyGetinfo(curl, CURLINFO_HEADER_SIZE, &headers);
  return body == 0 && headers == 0 ? HttpProblem::Stalled : HttpProblem::TooSlow;
}

HttpProblem ProblemOf(const CurlLibrary& lib, CURLcode code, CURL* curl) {
  switch (code) {
    case CURLE_OK: return HttpProblem::None;
    case CURLE_OPERATION_TIMEDOUT: return TimedOut(lib, curl);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_UNSUPPORTED_PROTOCOL: return HttpProblem::CannotConnect;
    default: return HttpProblem::Broken;
  }
}

// One request, its redirect not followed; the outcome, with transfer.redirect set when
// the answer is a redirect.
HttpOutcome Perform(Transfer& transfer, const std::string& url) {
  const CurlLibrary& lib = *transfer.lib;
  CURL* curl = transfer.curl;
  transfer.begun = transfer.badStatus = transfer.stopped = false;
  transfer.url = url;
  transfer.location.clear();
  transfer.redirect.clear();
  transfer.error[0] = '\0';
  lib.easySetopt(curl, CURLOPT_URL, url.c_str());
  const CURLcode code = lib.easyPerform(curl);
  HttpOutcome outcome;
  outcome.status = static_cast<int>(ResponseCode(lib, curl));
  // An empty body, of a file or of a redirect, has no first byte to begin with.
  if (code == CURLE_OK) BeginOnce(transfer);
  if (!transfer.redirect.empty()) return outcome;
  if (transfer.badStatus) {
    outcome.problem = HttpProblem::BadStatus;
  } else if (transfer.stopped) {
    outcome.problem = HttpProblem::Stopped;
  } else {
    outcome.problem = ProblemOf(lib, code, curl);
    if (outcome.problem != HttpProblem::None) {
      outcome.detail = transfer.error[0] ? transfer.error : lib.easyStrerror(code);
    }
  }
  return outcome;
}

}  // namespace

HttpOutcome HttpGet(const std::string& url, int64_t from, const HttpLimits& limits, HttpReceiver& receiver) {
  std::string why;
  const CurlLibrary* lib = LoadCurlLibrary(why);
  if (!lib) return {HttpProblem::Unavailable, 0, why};
  CURL* curl = lib->easyInit();
  if (!curl) return {HttpProblem::Broken, 0, "libcurl cannot start"};
  Transfer transfer{lib, curl, from, &receiver};
  const std::string range = std::to_string(from) + "-";
  lib->easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed here, each checked before it is, and their number bounded
  // the same on every system.
  lib->easySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  lib->easySetopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connectSeconds));
  lib->easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(limits.minBytesPerSecond));
  lib->easySetopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stallSeconds));
  lib->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Larger pieces than the 16 KiB default: a fast link then costs a tenth of the calls.
  lib->easySetopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
  lib->easySetopt(curl, CURLOPT_USERAGENT, "tarvelo-cli");
  lib->easySetopt(curl, CURLOPT_ERRORBUFFER, transfer.error);
  lib->easySetopt(curl, CURLOPT_WRITEFUNCTION, TakeBody);
  lib->easySetopt(curl, CURLOPT_WRITEDATA, &transfer);
  lib->easySetopt(curl, CURLOPT_HEADERFUNCTION, TakeHeader);
  lib->easySetopt(curl, CURLOPT_HEADERDATA, &transfer);
  if (from > 0) lib->easySetopt(curl, CURLOPT_RANGE, range.c_str());
  std::string current = url;
  HttpOutcome outcome;
  for (int redirects = 0;; ++redirects) {
    outcome = Perform(transfer, current);
    if (transfer.redirect.empty()) break;
    if (redirects == limits.maxRedirects) {
      outcome.problem = HttpProblem::TooManyRedirects;
      break;
    }
    const RedirectRule rule = CheckRedirect(current, transfer.redirect);
    if (rule != RedirectRule::Follow) {
      outcome.problem = rule == RedirectRule::NotHttp ? HttpProblem::RedirectNotHttp : HttpProblem::InsecureRedirect;
      outcome.redirectFrom = current;
      outcome.redirectTo = transfer.redirect;
      break;
    }
    current = transfer.redirect;
  }
  lib->easyCleanup(curl);
  return outcome;
}

}  // namespace tarvelo
