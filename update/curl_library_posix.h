// libcurl, loaded the first time a URL is fetched rather than when the program starts: a
// command that reads only folders and files never loads the network code and the thirty
// or so libraries it brings.
#pragma once

#include <curl/curl.h>

#include <string>

namespace tarvelo {

struct CurlLibrary {
  CURL* (*easyInit)() = nullptr;
  CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easyPerform)(CURL*) = nullptr;
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
  void (*easyCleanup)(CURL*) = nullptr;
  const char* (*easyStrerror)(CURLcode) = nullptr;
};

// The library, loaded and set up once per process, from any thread; null when it cannot
// be, and then `why` holds the reason in the loader's words.
const CurlLibrary* LoadCurlLibrary(std::string& why);

}  // namespace tarvelo
