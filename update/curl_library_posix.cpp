/*
 * Fills a table of libcurl functions at run time. LoadCurlLibrary runs Load once per process, and
 * later callers get the same outcome, so a failed load is not tried again.
 */
#include "update/curl_library_posix.h"

#include <dlfcn.h>

#include <mutex>

namespace tarvelo {
namespace {

// The name libcurl's interface version 4 goes by (Debian's package libcurl4).
constexpr const char* kCurlLibraryName = "libcurl.so.4";

struct Loaded {
  CurlLibrary library;
  bool ready = false;
  std::string failure;
};

// The pointer type is deduced from the variable to fill, so each one must be declared with the
// exact signature of the function named.
template <typename Function>
bool Find(void* handle, const char* name, Function& function, std::string& failure) {
  void* address = dlsym(handle, name);
  if (!address) {
    failure = std::string(kCurlLibraryName) + " has no " + name;
    return false;
  }
  function = reinterpret_cast<Function>(address);
  return true;
}

void Load(Loaded& loaded) {
  // Kept for the process's life: transfers may run until it ends.
  void* handle = dlopen(kCurlLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    loaded.failure = reason ? reason : std::string(kCurlLibraryName) + " cannot be loaded";
    return;
  }
  CurlLibrary& curl = loaded.library;
  CURLcode (*globalInit)(long) = nullptr;
  std::string& failure = loaded.failure;
  // Stops at the first missing name. Pointers found before it stay set, but ready stays false and
  // the table is not handed out.
  if (!Find(handle, "curl_global_init", globalInit, failure) || !Find(handle, "curl_easy_init", curl.easyInit, failure) ||
      !Find(handle, "curl_easy_setopt", curl.easySetopt, failure) ||
      !Find(handle, "curl_easy_perform", curl.easyPerform, failure) ||
      !Find(handle, "curl_easy_getinfo", curl.easyGetinfo, failure) ||
      !Find(handle, "curl_easy_cleanup", curl.easyCleanup, failure) ||
      !Find(handle, "curl_easy_strerror", curl.easyStrerror, failure)) {
    return;
  }
  // libcurl's global set-up is not thread-safe; here it runs once, whoever asks first.
  if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    failure = "libcurl cannot start";
    return;
  }
  loaded.ready = true;
}

}  // namespace

const CurlLibrary* LoadCurlLibrary(std::string& why) {
  static Loaded loaded;
  static std::once_flag once;
  std::call_once(once, Load, std::ref(loaded));
  // On success `why` keeps whatever the caller had in it.
  if (!loaded.ready) why = loaded.failure;
  return loaded.ready ? &loaded.library : nullptr;
}

}  // namespace tarvelo
