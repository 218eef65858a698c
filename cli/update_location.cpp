/*
 * Reads the answer to one HTTP GET into memory up to a byte bound and words the ways that can
 * fail. FetchWhole hands a BoundedPieces to HttpGet as the receiver, then asks it about the bound
 * before looking at the outcome. Only a transfer without a problem is joined into the caller's
 * string, so on failure that string keeps what it held.
 */
#include "cli/update_location.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace tarvelo::cli {
namespace {

// The body in pieces, joined once it is whole. Grown as one string, a body of unknown
// length would take up to half as much again as it holds at each doubling, and twice
// the bound under Wine, which keeps the memory a string let go of.
class BoundedPieces : public HttpReceiver {
 public:
  explicit BoundedPieces(int64_t maxBytes) : maxBytes_(maxBytes) {}
  bool Begin(int64_t) override {
    // Starting from nothing keeps a second Begin from adding to earlier bytes. The argument goes
    // unused, as Take holds the bound on what really arrives.
    pieces_.clear();
    size_ = 0;
    return true;
  }
  bool Take(const char* bytes, size_t length) override {
    // Tested before copying, so size_ never passes maxBytes_. The bound itself is allowed: with
    // 65000 of 65536 bytes held, 536 more are taken and 537 refused.
    tooLarge_ = size_ + static_cast<int64_t>(length) > maxBytes_;
    if (tooLarge_) return false;
    // Appending only where the whole chunk fits means a piece never reallocates; a chunk above
    // kPieceBytes gets a piece of its own length.
    if (pieces_.empty() || pieces_.back().capacity() - pieces_.back().size() < length) {
      pieces_.emplace_back().reserve(std::max(length, kPieceBytes));
    }
    pieces_.back().append(bytes, length);
    size_ += static_cast<int64_t>(length);
    return true;
  }
  bool TooLarge() const { return tooLarge_; }
  // Each piece let go of as soon as it is copied.
  void Join(std::string& bytes) {
    bytes.clear();
    bytes.reserve(static_cast<size_t>(size_));
    for (std::string& piece : pieces_) {
      bytes += piece;
      // The swap gives the buffer to a temporary that frees it at once, where clear() would
      // usually keep the capacity.
      std::string().swap(piece);
    }
    pieces_.clear();
  }

 private:
  static constexpr size_t kPieceBytes = size_t{1} << 20;
  std::vector<std::string> pieces_;
  int64_t size_ = 0;
  int64_t maxBytes_;
  bool tooLarge_ = false;
};

std::string WithDetail(std::string text, const std::string& detail) {
  return detail.empty() ? text : text + " (" + detail + ")";
}

}  // namespace

std::string TooLargeText(const WholeRead& read) {
  const char* units[] = {"bytes", "KiB", "MiB", "GiB"};
  int64_t amount = read.maxBytes;
  size_t unit = 0;
  // Divides only while nothing is lost: 65536 becomes "64 KiB", but 1536 stays "1536 bytes".
  // Without the test for 1024, a bound of 0 would climb to "0 GiB".
  while (unit + 1 < std::size(units) && amount >= 1024 && amount % 1024 == 0) {
    amount /= 1024;
    ++unit;
  }
  return std::string("too large to be a ") + read.what + " (more than " + std::to_string(amount) + " " + units[unit] +
         ")";
}

std::string HttpProblemText(const HttpOutcome& outcome, const HttpLimits& limits) {
  switch (outcome.problem) {
    case HttpProblem::None: return "";
    case HttpProblem::Unavailable:
      return outcome.detail.empty() ? "this build updates from folders only, not over http or https"
                                    : "http and https need libcurl, which cannot be loaded (" + outcome.detail + ")";
    case HttpProblem::CannotConnect: return WithDetail("cannot connect", outcome.detail);
    case HttpProblem::ConnectTimedOut:
      return "no connection within " + std::to_string(limits.connectSeconds) + " seconds";
    case HttpProblem::Stalled:
      return "the server sent nothing for " + std::to_string(limits.stallSeconds) + " seconds";
    case HttpProblem::TooSlow:
      return "the server sent less than " + std::to_string(limits.minBytesPerSecond) + " bytes a second for " +
             std::to_string(limits.stallSeconds) + " seconds";
    case HttpProblem::TooManyRedirects:
      return "more than " + std::to_string(limits.maxRedirects) + " redirects";
    case HttpProblem::RedirectNotHttp:
      return outcome.redirectFrom + " redirected to " + outcome.redirectTo +
             ", which is not http or https; not followed";
    case HttpProblem::InsecureRedirect:
      return outcome.redirectFrom + " redirected to " + outcome.redirectTo +
             ", from https to plain http, which is never followed";
    case HttpProblem::BadStatus: return "the server answered HTTP status " + std::to_string(outcome.status);
    case HttpProblem::Stopped: return "the transfer was stopped";
    case HttpProblem::Broken: return WithDetail("the transfer broke off", outcome.detail);
  }
  return "";
}

std::optional<FetchProblem> FetchWhole(const std::string& url, const WholeRead& read, const HttpLimits& limits,
                                       std::string& bytes) {
  BoundedPieces receiver(read.maxBytes);
  const HttpOutcome outcome = HttpGet(url, 0, limits, receiver);
  // Comes before the outcome because a refused piece also cuts the transfer short, and the size is
  // then the real reason.
  if (receiver.TooLarge()) return FetchProblem{TooLargeText(read)};
  if (outcome.problem == HttpProblem::None) {
    receiver.Join(bytes);
    return std::nullopt;
  }
  return FetchProblem{HttpProblemText(outcome, limits), outcome.problem == HttpProblem::BadStatus ||
                                                               outcome.problem == HttpProblem::Unavailable};
}

}  // namespace tarvelo::cli
