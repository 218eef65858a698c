// Fetching one file over http:// or https://: libcurl on Linux (http_download_posix.cpp),
// WinHTTP on Windows (http_download_win.cpp); builds without either answer Unavailable
// (http_unavailable.cpp). Redirects are followed up to a bound and by the rules of
// http_redirect.h, and a server that does not connect, or sends too slowly, is given up on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelo {

struct HttpLimits {
  int connectSeconds = 30;
  // As curl's --speed-time and --speed-limit: a transfer that gets less than
  // minBytesPerSecond on average over stallSeconds is given up on, so that a server
  // dripping bytes cannot hold an update for ever. A slow real link (a 56k modem sends
  // seven times this) never comes near it.
  int stallSeconds = 60;
  int minBytesPerSecond = 1024;
  int maxRedirects = 5;
};

// The limits, with the times replaced by TARVELO_HTTP_TIMEOUTS=CONNECT,STALL (seconds)
// when that is set: the tests' way to meet a silent server without waiting a minute.
HttpLimits HttpLimitsFromEnvironment();

// The rate over windows of stallSeconds one after the other, for a transport that has no
// such limit of its own. Starts at the request.
struct RateWindow {
  int64_t startMs = 0;
  int64_t startBytes = 0;
};

// False once a window that has ended got fewer than stallSeconds * minBytesPerSecond
// bytes; a window that got them starts the next at nowMs. totalBytes counts from the start.
bool KeepsRate(RateWindow& window, int64_t nowMs, int64_t totalBytes, const HttpLimits& limits);

// Where the body goes. Begin comes once, before any byte, with the offset in the file at
// which the body starts (the one asked for when the server honoured the range, else 0).
// A false from either stops the transfer as Stopped.
class HttpReceiver {
 public:
  virtual ~HttpReceiver() = default;
  virtual bool Begin(int64_t offset) = 0;
  virtual bool Take(const char* bytes, size_t length) = 0;
};

enum class HttpProblem {
  None,
  Unavailable,       // this build has no transport
  CannotConnect,     // refused, unknown host, TLS failure
  ConnectTimedOut,
  Stalled,           // no byte for stallSeconds
  TooSlow,           // less than minBytesPerSecond over stallSeconds
  TooManyRedirects,
  RedirectNotHttp,   // to file:// or any other scheme
  InsecureRedirect,  // from https to http
  BadStatus,         // an answer that is neither 200 nor, for a range, 206
  Stopped,           // the receiver stopped it
  Broken,            // the connection failed during the transfer
};

struct HttpOutcome {
  HttpProblem problem = HttpProblem::None;
  int status = 0;      // the last HTTP status seen
  std::string detail;  // the transport's own words, for the message
  // The refused redirect: the URL that answered with it and where it led.
  std::string redirectFrom{};
  std::string redirectTo{};
};

bool IsHttpUrl(std::string_view location);

// Asks for the whole file, or from byte `from` on when from > 0.
HttpOutcome HttpGet(const std::string& url, int64_t from, const HttpLimits& limits, HttpReceiver& receiver);

// The URL of a row's file below a base URL: '\' becomes '/' and every byte of each
// component but RFC 3986's unreserved characters is percent-encoded.
std::string RowFileUrl(const std::string& base, const std::string& fileName);

// The URL up to and including its last '/' (the list's folder).
std::string UrlFolder(const std::string& url);

}  // namespace tarvelo
