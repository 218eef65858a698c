#include "update/http_redirect.h"

#include "common/text.h"

namespace tarvelo {
namespace {

bool SchemeCharacter(char c, bool first) {
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// The scheme in lower case, or empty when the text does not start with one.
std::string SchemeOf(const std::string& reference) {
  const size_t colon = reference.find(':');
  if (colon == std::string::npos || colon == 0) return "";
  for (size_t i = 0; i < colon; ++i) {
    if (!SchemeCharacter(reference[i], i == 0)) return "";
  }
  return ToAsciiLower(std::string_view(reference).substr(0, colon));
}

// Where the authority ends: the start of the path, query or fragment.
size_t AuthorityEnd(const std::string& url) {
  const size_t start = url.find("://");
  if (start == std::string::npos) return url.size();
  const size_t end = url.find_first_of("/?#", start + 3);
  return end == std::string::npos ? url.size() : end;
}

}  // namespace

RedirectRule CheckRedirect(const std::string& from, const std::string& to) {
  const std::string scheme = SchemeOf(to);
  if (scheme != "http" && scheme != "https") return RedirectRule::NotHttp;
  if (SchemeOf(from) == "https" && scheme == "http") return RedirectRule::LeavesHttps;
  return RedirectRule::Follow;
}

std::string ResolveLocation(const std::string& url, const std::string& location) {
  const std::string reference = location.substr(0, location.find('#'));
  if (!SchemeOf(reference).empty()) return reference;
  if (reference.starts_with("//")) return url.substr(0, url.find(':') + 1) + reference;
  const size_t authorityEnd = AuthorityEnd(url);
  const std::string withQuery = url.substr(0, url.find('#'));
  const std::string path = withQuery.substr(0, withQuery.find('?', authorityEnd));
  if (reference.starts_with("/")) return url.substr(0, authorityEnd) + reference;
  if (reference.empty()) return withQuery;
  if (reference.starts_with("?")) return path + reference;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash < authorityEnd) return path + '/' + reference;
  return path.substr(0, slash + 1) + reference;
}

}  // namespace tarvelo
