// A folder without permissions, as an ordinary user meets it: root reads it all the same.
#pragma once

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace tarvelo::testing {

// Takes every permission from a folder for its scope, and gives its owner's back.
class LockedFolder {
 public:
  explicit LockedFolder(std::string path) : path_(std::move(path)), locked_(chmod(path_.c_str(), 0) == 0) {}
  ~LockedFolder() {
    if (locked_) chmod(path_.c_str(), 0755);
  }
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;
  bool locked() const { return locked_; }

 private:
  std::string path_;
  bool locked_;
};

// Runs its scope as an ordinary user, so that permissions count. Root's effective user
// and group become nobody's (65534) for every thread, and come back at the end: the
// saved user stays root. Any other user stays as it is. failure() says why the scope
// cannot run as an ordinary user who can open `reachable` (a file or a folder the test
// needs), empty when it can.
class ScopedOrdinaryUser {
 public:
  explicit ScopedOrdinaryUser(const std::string& reachable) {
    if (geteuid() == 0) {
      if (setegid(kNobody) != 0) {
        failure_ = std::string("running as root, which ignores permissions, and cannot change the group: ") +
                   std::strerror(errno);
        return;
      }
      if (seteuid(kNobody) != 0) {
        failure_ = std::string("running as root, which ignores permissions, and cannot change the user: ") +
                   std::strerror(errno);
        Restore(false);
        return;
      }
      switched_ = true;
    }
    const int opened = open(reachable.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (opened >= 0) {
      close(opened);
    } else {
      failure_ = "an ordinary user cannot open " + reachable + ": " + std::strerror(errno);
      Restore(switched_);
      switched_ = false;
    }
  }
  ~ScopedOrdinaryUser() { Restore(switched_); }
  ScopedOrdinaryUser(const ScopedOrdinaryUser&) = delete;
  ScopedOrdinaryUser& operator=(const ScopedOrdinaryUser&) = delete;

  const std::string& failure() const { return failure_; }

 private:
  static constexpr uid_t kNobody = 65534;

  // A test suite left running as nobody would fail in ways that name something else.
  static void Restore(bool user) {
    if ((user && seteuid(0) != 0) || (geteuid() == 0 && setegid(0) != 0)) std::abort();
  }

  bool switched_ = false;
  std::string failure_;
};

}  // namespace tarvelo::testing
#endif
