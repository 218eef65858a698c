#include "update/curl_library_posix.h"
#include "update/http_download.h"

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
};

long ResponseCode(const CurlLibrary& lib, CURL* curl) {
  long code = 0;
  lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

// Decides from the status whether the body is the file (from which offset) before any
// byte of it is taken; a 404 page or a redirect's body is never taken for the file.
bool BeginOnce(Transfer& transfer) {
  if (transfer.begun) return true;
  const long code = ResponseCode(*transfer.lib, transfer.curl);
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

size_t TakeBody(char* bytes, size_t size, size_t count, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  const size_t length = size * count;
  if (!BeginOnce(transfer)) return 0;
  if (!transfer.receiver->Take(bytes, length)) {
    transfer.stopped = true;
    return 0;
  }
  return length;
}

HttpProblem ProblemOf(const CurlLibrary& lib, CURLcode code, CURL* curl) {
  switch (code) {
    case CURLE_OK: return HttpProblem::None;
    case CURLE_TOO_MANY_REDIRECTS: return HttpProblem::TooManyRedirects;
    case CURLE_OPERATION_TIMEDOUT: {
      curl_off_t connected = 0;
      lib.easyGetinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
      return connected > 0 ? HttpProblem::Stalled : HttpProblem::ConnectTimedOut;
    }
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_UNSUPPORTED_PROTOCOL: return HttpProblem::CannotConnect;
    default: return HttpProblem::Broken;
  }
}

}  // namespace

HttpOutcome HttpGet(const std::string& url, int64_t from, const HttpLimits& limits, HttpReceiver& receiver) {
  std::string why;
  const CurlLibrary* lib = LoadCurlLibrary(why);
  if (!lib) return {HttpProblem::Unavailable, 0, why};
  HttpOutcome outcome;
  CURL* curl = lib->easyInit();
  if (!curl) return {HttpProblem::Broken, 0, "libcurl cannot start"};
  Transfer transfer{lib, curl, from, &receiver};
  char error[CURL_ERROR_SIZE] = "";
  const std::string range = std::to_string(from) + "-";
  lib->easySetopt(curl, CURLOPT_URL, url.c_str());
  lib->easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  lib->easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  lib->easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  lib->easySetopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(limits.maxRedirects));
  lib->easySetopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connectSeconds));
  // Less than one byte a second for the whole window is no byte at all.
  lib->easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  lib->easySetopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stallSeconds));
  lib->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Larger pieces than the 16 KiB default: a fast link then costs a tenth of the calls.
  lib->easySetopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
  lib->easySetopt(curl, CURLOPT_USERAGENT, "tarvelo-cli");
  lib->easySetopt(curl, CURLOPT_ERRORBUFFER, error);
  lib->easySetopt(curl, CURLOPT_WRITEFUNCTION, TakeBody);
  lib->easySetopt(curl, CURLOPT_WRITEDATA, &transfer);
  if (from > 0) lib->easySetopt(curl, CURLOPT_RANGE, range.c_str());
  const CURLcode code = lib->easyPerform(curl);
  outcome.status = static_cast<int>(ResponseCode(*lib, curl));
  if (transfer.badStatus) {
    outcome.problem = HttpProblem::BadStatus;
  } else if (transfer.stopped) {
    outcome.problem = HttpProblem::Stopped;
  } else {
    outcome.problem = ProblemOf(*lib, code, curl);
    if (outcome.problem != HttpProblem::None) outcome.detail = error[0] ? error : lib->easyStrerror(code);
    // An empty file has no body to begin with.
    if (outcome.problem == HttpProblem::None && !BeginOnce(transfer)) {
      outcome.problem = transfer.badStatus ? HttpProblem::BadStatus : HttpProblem::Stopped;
    }
  }
  lib->easyCleanup(curl);
  return outcome;
}

}  // namespace tarvelo
