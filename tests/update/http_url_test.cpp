// Where a row's file is fetched from below a base URL, and the folder of a list's URL.
#include <gtest/gtest.h>

#include "update/http_download.h"

namespace tarvelo {
namespace {

TEST(HttpUrl, RowFileUrlEncodesEachComponent) {
  struct Case {
    const char* base;
    const char* name;
    const char* url;
  };
  const Case cases[] = {
      {"http://h/r/", "a.txt", "http://h/r/a.txt"},
      {"http://h/r", "sub\\b.txt", "http://h/r/sub/b.txt"},
      {"https://h:8443/r/", "new folder\\c d.txt", "https://h:8443/r/new%20folder/c%20d.txt"},
      {"http://h/", "A-z_0.9~", "http://h/A-z_0.9~"},
      {"http://h/", "100%&+;=?#.txt", "http://h/100%25%26%2B%3B%3D%3F%23.txt"},
      // UTF-8 bytes, each encoded: U+65E5 U+672C.
      {"http://h/", "\xE6\x97\xA5\xE6\x9C\xAC.bin", "http://h/%E6%97%A5%E6%9C%AC.bin"},
  };
  for (const Case& c : cases) EXPECT_EQ(RowFileUrl(c.base, c.name), c.url) << c.name;
}

TEST(HttpUrl, UrlFolderEndsAtTheLastSlash) {
  EXPECT_EQ(UrlFolder("http://h/releases/2.1/list.json"), "http://h/releases/2.1/");
  EXPECT_EQ(UrlFolder("https://h/list.xml"), "https://h/");
  EXPECT_EQ(UrlFolder("http://h"), "http://h/");
}

}  // namespace
}  // namespace tarvelo
