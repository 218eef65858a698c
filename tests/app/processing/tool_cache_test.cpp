/*
 * Pins down where a root's cache lives: ToolCacheFile derives a file name from the root, and
 * ToolCacheFolder finds and creates the folder from the environment. The folder test changes
 * variables of the whole process, so ScopedVariable restores them after each case.
 */
#include "app/processing/tool_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "common/file_system.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

TEST(ToolCacheFile, OneFilePerRootNamedByTheDigestOfItsFoldedForm) {
  const std::string folder = std::string("caches") + kPathSeparator;
  // The MD5 of "\srv\pub", computed elsewhere (md5sum).
  const std::string expected = folder + "f1877798b08a864ab72d4bbd545fb173.cache";
  EXPECT_EQ(ToolCacheFile("caches", "/srv/pub"), expected);
  EXPECT_EQ(ToolCacheFile(folder, "/srv/pub"), expected);
  // Case and trailing slashes are folded away before hashing, so each of these is hashed as
  // \srv\pub.
  for (const char* sameRoot : {"/SRV/Pub", "/srv/pub/", "/srv/pub//"}) {
    EXPECT_EQ(ToolCacheFile("caches", sameRoot), expected) << sameRoot;
  }
  for (const char* otherRoot : {"/srv/pub2", "/srv", ""}) {
    EXPECT_NE(ToolCacheFile("caches", otherRoot), expected) << otherRoot;
  }
}

#ifndef _WIN32
// Sets an environment variable for its scope, or unsets it, and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before setenv or unsetenv runs, since either may invalidate the
    // pointer getenv returned.
    if (const char* was = std::getenv(name)) was_ = was;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (was_) {
      setenv(name_, was_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* name_;
  // Empty when the variable was unset, which the destructor must tell from a variable set to an
  // empty string.
  std::optional<std::string> was_;
};

TEST(ToolCacheFolder, FollowsTheXdgCacheHomeElseTheHomeFolderAndMakesIt) {
  testing::TempFolder temp;
  const struct {
    const char* name;
    std::optional<std::string> cacheHome;
    std::optional<std::string> home;
    std::optional<std::string> folder;
  } cases[] = {
      {"XDG_CACHE_HOME", temp.Path("xdg/deeper"), temp.Path("home"), temp.Path("xdg/deeper/tarvelo")},
      {"a relative XDG_CACHE_HOME", std::string("relative"), temp.Path("home"), temp.Path("home/.cache/tarvelo")},
      {"no XDG_CACHE_HOME", std::nullopt, temp.Path("home2") + "/", temp.Path("home2/.cache/tarvelo")},
      {"nothing", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    ScopedVariable cacheHome("XDG_CACHE_HOME", c.cacheHome);
    ScopedVariable home("HOME", c.home);
    // A relative XDG_CACHE_HOME is passed over for HOME, and with neither variable there is no
    // folder at all.
    EXPECT_EQ(ToolCacheFolder(), c.folder) << c.name;
    if (c.folder) {
      EXPECT_TRUE(IsDirectory(*c.folder)) << c.name;
    }
  }
}
#endif

}  // namespace
}  // namespace tarvelo
