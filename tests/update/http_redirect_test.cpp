// Which redirects a transfer follows, and where a Location header leads: the rules both
// transports (libcurl and WinHTTP) apply before they ask again.
#include <gtest/gtest.h>

#include "update/http_redirect.h"

namespace tarvelo {
namespace {

TEST(HttpRedirect, FollowsOnlyToHttpAndNeverFromHttpsToHttp) {
  struct Case {
    const char* from;
    const char* to;
    RedirectRule rule;
  };
  const Case cases[] = {
      {"http://h/l.json", "http://g/l.json", RedirectRule::Follow},
      {"http://h/l.json", "https://h/l.json", RedirectRule::Follow},
      {"https://h/l.json", "https://g/l.json", RedirectRule::Follow},
      {"https://h/l.json", "http://h/l.json", RedirectRule::LeavesHttps},
      {"HTTPS://h/l.json", "Http://h/l.json", RedirectRule::LeavesHttps},
      {"http://h/l.json", "file:///etc/passwd", RedirectRule::NotHttp},
      {"https://h/l.json", "ftp://h/l.json", RedirectRule::NotHttp},
      {"http://h/l.json", "javascript:alert(1)", RedirectRule::NotHttp},
      {"http://h/l.json", "h/l.json", RedirectRule::NotHttp},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckRedirect(c.from, c.to), c.rule) << c.from << " -> " << c.to;
}

TEST(HttpRedirect, LocationIsMadeWholeAgainstTheUrlThatAnswered) {
  struct Case {
    const char* url;
    const char* location;
    const char* whole;
  };
  const Case cases[] = {
      {"http://h/a/l.json", "https://g/b/l.json", "https://g/b/l.json"},
      // A scheme is a scheme in any case: taken as a relative path, file:// was asked of
      // the server as a name below the folder.
      {"http://h/a/l.json", "FILE:///etc/passwd", "FILE:///etc/passwd"},
      {"https://h/a/l.json", "//g/b/l.json", "https://g/b/l.json"},
      {"http://h:8080/a/l.json?v=1", "/b/l.json", "http://h:8080/b/l.json"},
      {"http://h?v=/x", "/b", "http://h/b"},
      {"http://h/a/l.json?v=1", "?v=2", "http://h/a/l.json?v=2"},
      {"http://h/a/l.json?next=/x/y", "m.json", "http://h/a/m.json"},
      {"http://h/a/", "b/m.json", "http://h/a/b/m.json"},
      {"http://h", "m.json", "http://h/m.json"},
      {"http://h/a/l.json#top", "m.json#part", "http://h/a/m.json"},
      {"http://h/a/l.json?v=1#top", "", "http://h/a/l.json?v=1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveLocation(c.url, c.location), c.whole) << c.url << " + " << c.location;
}

}  // namespace
}  // namespace tarvelo
