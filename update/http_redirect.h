// Which redirects a transfer follows. Only to http or https: a server must not turn a
// download into a read of a local file or another protocol. And never from https to plain
// http, where anyone on the way could answer in the server's name what the server itself
// sent over TLS.
#pragma once

#include <string>

namespace tarvelo {

enum class RedirectRule { Follow, NotHttp, LeavesHttps };

RedirectRule CheckRedirect(const std::string& from, const std::string& to);

// A Location header made whole against the URL that answered with it, for each form of
// reference RFC 3986 allows: with a scheme, "//host/...", "/path", "?query" or a path
// relative to the URL's folder. The fragment is the client's own and is dropped.
std::string ResolveLocation(const std::string& url, const std::string& location);

}  // namespace tarvelo
