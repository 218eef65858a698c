#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "update/http_download.h"
#include "update/http_redirect.h"

namespace tarvelo {
namespace {

// Owns one WinHTTP handle and closes it once; copying is deleted because two owners would close it
// twice.
class Handle {
 public:
  explicit Handle(HINTERNET handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (handle_) WinHttpCloseHandle(handle_);
  }
  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HINTERNET handle_;
};

struct UrlParts {
  bool secure = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring path;  // with the query
};

bool CrackUrl(const std::string& url, UrlParts& parts) {
  const std::wstring wide = Utf8ToWide(url);
  URL_COMPONENTS cracked{};
  cracked.dwStructSize = sizeof cracked;
  // A length of -1 with a null pointer asks for a pointer into the given string instead of a copy.
  // The parts therefore point into wide, have no terminator, and are copied out by length.
  cracked.dwHostNameLength = cracked.dwUrlPathLength = cracked.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide.c_str(), 0, 0, &cracked)) return false;
  if (cracked.nScheme != INTERNET_SCHEME_HTTP && cracked.nScheme != INTERNET_SCHEME_HTTPS) return false;
  parts.secure = cracked.nScheme == INTERNET_SCHEME_HTTPS;
  parts.host.assign(cracked.lpszHostName, cracked.dwHostNameLength);
  parts.port = cracked.nPort;
  parts.path.assign(cracked.lpszUrlPath, cracked.dwUrlPathLength);
  if (cracked.lpszExtraInfo) parts.path.append(cracked.lpszExtraInfo, cracked.dwExtraInfoLength);
  // A URL that stops after the host still needs a path to request.
  if (parts.path.empty()) parts.path = L"/";
  return true;
}

std::wstring QueryHeader(HINTERNET request, DWORD which) {
  DWORD length = 0;
  // The call without a buffer is meant to fail and report the size in bytes, terminator included.
  // The second call sets length without the terminator: "1234" needs 10 bytes at first, then
  // reports 8, so value is cut to 4 characters.
  WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &length, WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || length == 0) return L"";
  std::wstring value(length / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &length,
                           WINHTTP_NO_HEADER_INDEX)) {
    return L"";
  }
  value.resize(length / sizeof(wchar_t));
  return value;
}

int StatusCode(HINTERNET request) {
  // Stays 0 if the query fails, which HttpGet then reports as BadStatus.
  DWORD status = 0;
  DWORD length = sizeof status;
  WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                      &status, &length, WINHTTP_NO_HEADER_INDEX);
  return static_cast<int>(status);
}

// The body's announced length, or -1 when the answer gives none.
int64_t ContentLength(HINTERNET request) {
  const std::wstring text = QueryHeader(request, WINHTTP_QUERY_CONTENT_LENGTH);
  if (text.empty()) return -1;
  int64_t length = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return -1;
    length = length * 10 + (c - L'0');
  }
  return length;
}

// WSAETIMEDOUT: Wine passes the socket's own timeout on instead of ERROR_WINHTTP_TIMEOUT.
constexpr DWORD kSocketTimedOut = 10060;

HttpOutcome Failure(DWORD error, bool connected, int status) {
  switch (error) {
    case ERROR_WINHTTP_TIMEOUT:
    case kSocketTimedOut:
      // The same error means a silent server once the request was sent, and an unreachable one
      // before that.
      return {connected ? HttpProblem::Stalled : HttpProblem::ConnectTimedOut, status, ""};
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
    case ERROR_WINHTTP_INVALID_URL:
      return {HttpProblem::CannotConnect, status, "WinHTTP error " + std::to_string(error)};
    default: return {HttpProblem::Broken, status, "WinHTTP error " + std::to_string(error)};
  }
}

bool IsRedirect(int status) {
  // Other 3xx answers, such as 304, are not followed and end as BadStatus.
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One request, redirects not followed; the open request, or the outcome of a failure.
HttpOutcome Ask(HINTERNET session, const std::string& url, int64_t from, const HttpLimits& limits,
                std::unique_ptr<Handle>& connection, std::unique_ptr<Handle>& request) {
  UrlParts parts;
  if (!CrackUrl(url, parts)) return {HttpProblem::CannotConnect, 0, "not an http or https URL: " + url};
  // The caller owns both handles, since it goes on reading from the request after this returns.
  // Each hop replaces those of the hop before.
  connection = std::make_unique<Handle>(WinHttpConnect(session, parts.host.c_str(), parts.port, 0));
  if (!*connection) return Failure(GetLastError(), false, 0);
  request = std::make_unique<Handle>(WinHttpOpenRequest(connection->get(), L"GET", parts.path.c_str(), nullptr,
                                                        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                        parts.secure ? WINHTTP_FLAG_SECURE : 0));
  if (!*request) return Failure(GetLastError(), false, 0);
  // Redirects are followed here, so that their number is bounded the same on every system.
  DWORD disable = WINHTTP_DISABLE_REDIRECTS;
  WinHttpSetOption(request->get(), WINHTTP_OPTION_DISABLE_FEATURE, &disable, sizeof disable);
  // The wait for the answer's headers has a limit of its own, which Wine leaves infinite.
  DWORD stallMs = static_cast<DWORD>(limits.stallSeconds) * 1000;
  WinHttpSetOption(request->get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &stallMs, sizeof stallMs);
  // The range is open-ended: from = 100 asks for byte 100 to the end. It is sent again on every
  // hop, as the final server is the one that must honour it.
  const std::wstring range = from > 0 ? L"Range: bytes=" + std::to_wstring(from) + L"-" : L"";
  if (!WinHttpSendRequest(request->get(), range.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : range.c_str(),
                          static_cast<DWORD>(range.size()), WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
    // Connecting happens inside the send, so a timeout here counts as ConnectTimedOut; one in the
    // receive below counts as Stalled.
    return Failure(GetLastError(), false, 0);
  }
  if (!WinHttpReceiveResponse(request->get(), nullptr)) return Failure(GetLastError(), true, 0);
  return {HttpProblem::None, StatusCode(request->get()), ""};
}

}  // namespace

HttpOutcome HttpGet(const std::string& url, int64_t from, const HttpLimits& limits, HttpReceiver& receiver) {
  Handle session(WinHttpOpen(L"tarvelo-cli", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return Failure(GetLastError(), false, 0);
  const int connectMs = limits.connectSeconds * 1000, stallMs = limits.stallSeconds * 1000;
  WinHttpSetTimeouts(session.get(), connectMs, connectMs, stallMs, stallMs);
  std::string current = url;
  std::unique_ptr<Handle> connection, request;
  HttpOutcome outcome;
  RateWindow rate{static_cast<int64_t>(GetTickCount64()), 0};
  for (int redirects = 0;; ++redirects) {
    outcome = Ask(session.get(), current, from, limits, connection, request);
    if (outcome.problem != HttpProblem::None || !IsRedirect(outcome.status)) break;
    const std::string location = WideToUtf8(QueryHeader(request->get(), WINHTTP_QUERY_LOCATION));
    if (location.empty()) return {HttpProblem::BadStatus, outcome.status, ""};
    if (redirects == limits.maxRedirects) return {HttpProblem::TooManyRedirects, outcome.status, ""};
    const std::string next = ResolveLocation(current, location);
    if (const RedirectRule rule = CheckRedirect(current, next); rule != RedirectRule::Follow) {
      const HttpProblem problem =
          rule == RedirectRule::NotHttp ? HttpProblem::RedirectNotHttp : HttpProblem::InsecureRedirect;
      return {problem, outcome.status, "", current, next};
    }
    current = next;
  }
  if (outcome.problem != HttpProblem::None) return outcome;
  if (outcome.status != 200 && !(outcome.status == 206 && from > 0)) return {HttpProblem::BadStatus, outcome.status, ""};
  if (!receiver.Begin(outcome.status == 206 ? from : 0)) return {HttpProblem::Stopped, outcome.status, ""};
  const int64_t announced = ContentLength(request->get());
  int64_t received = 0;
  std::vector<char> chunk(size_t{1} << 16);
  for (;;) {
    // What has arrived, taken as it comes: a read for a whole chunk could wait on a
    // dripping server for as long as the chunk takes, with the rate never looked at.
    DWORD available = 0, got = 0;
    if (!WinHttpQueryDataAvailable(request->get(), &available) ||
        (available > 0 && !WinHttpReadData(request->get(), chunk.data(),
                                           std::min(available, static_cast<DWORD>(chunk.size())), &got))) {
      return Failure(GetLastError(), true, outcome.status);
    }
    if (got == 0) break;
    received += got;
    if (!receiver.Take(chunk.data(), got)) return {HttpProblem::Stopped, outcome.status, ""};
    if (!KeepsRate(rate, static_cast<int64_t>(GetTickCount64()), received, limits)) {
      return {HttpProblem::TooSlow, outcome.status, ""};
    }
  }
  // A connection closed early can look like the end of the body.
  if (announced >= 0 && received < announced) {
    return {HttpProblem::Broken, outcome.status,
            "the connection closed after " + std::to_string(received) + " of " + std::to_string(announced) + " bytes"};
  }
  return outcome;
}

}  // namespace tarvelo
