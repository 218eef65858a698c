/*
 * Puts together the --version text from the build's version and commit, the platform the
 * compiler's macros name, and the MD5 path in use when it is called.
 */
#include "cli/version_text.h"

// The only file that sees the commit, so a new commit recompiles this file alone.
#include "cli/build_info.h"
#include "digest/md5_lanes.h"

namespace tarvelo::cli {
namespace {

#if defined(_WIN32)
constexpr char kSystem[] = "windows";
#elif defined(__linux__)
constexpr char kSystem[] = "linux";
#else
constexpr char kSystem[] = "unknown";
#endif

#if defined(__x86_64__) || defined(_M_X64)
constexpr char kMachine[] = "x86_64";
#elif defined(__i386__) || defined(_M_IX86)
constexpr char kMachine[] = "i686";
#elif defined(__aarch64__)
constexpr char kMachine[] = "aarch64";
#else
// Another processor still gets a platform line, such as "linux-unknown".
constexpr char kMachine[] = "unknown";
#endif

}  // namespace

std::string VersionText() {
  // The leading std::string makes the chain join strings from left to right; the choice after
  // "signing: " needs its parentheses, since + binds tighter than ?:.
  return std::string("tarvelo-cli ") + TARVELO_BUILD_VERSION + "\n" + "commit: " + TARVELO_BUILD_COMMIT + "\n" +
         "platform: " + kSystem + "-" + kMachine + "\n" + "MD5: " + std::string(Md5PathName(Md5PathInUse().path)) + "\n" +
         "signing: " + (SigningBuiltIn() ? "built in" : "not built in") + "\n";
}

}  // namespace tarvelo::cli
