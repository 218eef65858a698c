// The password prompt on a real terminal: a pseudo-terminal whose far end is the
// controlling terminal of a child that runs keygen.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/cli_run.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using Clock = std::chrono::steady_clock;

// Generous: each step takes milliseconds; the limit only keeps a fault from hanging.
constexpr auto kStepLimit = std::chrono::seconds(20);

class PromptOnTerminal {
 public:
  explicit PromptOnTerminal(const std::string& keyPath) {
    if (openpty(&terminal_, &far_, nullptr, nullptr, nullptr) != 0) return;
    echoAtStart_ = EchoIsOn();
    std::fflush(nullptr);
    child_ = fork();
    if (child_ == 0) {
      ::close(terminal_);
      login_tty(far_);  // a session of its own, with the terminal as its controlling one
      const rlimit noCore = {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      unsetenv("TARVELO_PASSWORD");
      alarm(60);
      _exit(testing::RunTool({"keygen", keyPath}).status);
    }
  }
  ~PromptOnTerminal() {
    if (child_ > 0 && !ended_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (terminal_ >= 0) ::close(terminal_);
    if (far_ >= 0) ::close(far_);
  }

  bool Started() const { return child_ > 0; }
  bool EchoWasOnAtStart() const { return echoAtStart_; }

  // Waits until the prompt has been written and echo is off.
  bool WaitForPrompt(const std::string& prompt) {
    const auto deadline = Clock::now() + kStepLimit;
    while (Clock::now() < deadline) {
      pollfd ready = {terminal_, POLLIN, 0};
      if (poll(&ready, 1, 10) > 0) {
        char bytes[256];
        const ssize_t got = ::read(terminal_, bytes, sizeof bytes);
        if (got > 0) screen_.append(bytes, static_cast<size_t>(got));
      }
      if (screen_.ends_with(prompt) && !EchoIsOn()) return true;
    }
    return false;
  }

  void Type(const std::string& keys) {
    ASSERT_EQ(::write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  void Signal(int signal) { kill(child_, signal); }

  // The child's wait status, or -1 when it did not end in time.
  int WaitForEnd() {
    const auto deadline = Clock::now() + kStepLimit;
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(child_, &status, WNOHANG) == child_) {
        ended_ = true;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  bool EchoIsOn() const {
    termios settings;
    return tcgetattr(far_, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
  }

  const std::string& Screen() const { return screen_; }

 private:
  int terminal_ = -1;  // the end a user types into
  int far_ = -1;       // the child's end, kept open here to read its settings
  pid_t child_ = -1;
  bool ended_ = false;
  bool echoAtStart_ = false;
  std::string screen_;
};

TEST(PasswordPrompt, EchoComesBackHoweverThePromptEnds) {
  const struct {
    const char* what;
    const char* firstAnswer;  // typed at the first prompt, then the ending at the second
    const char* keys;         // typed to end it, or null for a signal sent from outside
    int signal;               // the signal that ends keygen, 0 when it exits by itself
  } cases[] = {
      {"Ctrl-C", nullptr, "\x03", SIGINT},
      {"Ctrl-\\", nullptr, "\x1c", SIGQUIT},
      {"Ctrl-C at the second prompt", "first\n", "\x03", SIGINT},
      {"kill", nullptr, nullptr, SIGTERM},
      {"hang-up", nullptr, nullptr, SIGHUP},
      {"answers that differ", "first\n", "second\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder temp;
    PromptOnTerminal prompt(temp.Path("release.key"));
    ASSERT_TRUE(prompt.Started());
    ASSERT_TRUE(prompt.EchoWasOnAtStart());
    ASSERT_TRUE(prompt.WaitForPrompt("Password: ")) << prompt.Screen();
    if (c.firstAnswer) {
      prompt.Type(c.firstAnswer);
      ASSERT_TRUE(prompt.WaitForPrompt("Password (again): ")) << prompt.Screen();
    }
    if (c.keys) {
      prompt.Type(c.keys);
    } else {
      prompt.Signal(c.signal);
    }
    const int status = prompt.WaitForEnd();
    ASSERT_NE(status, -1) << "keygen did not end";
    if (c.signal != 0) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "wait status " << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "wait status " << status;
    }
    EXPECT_TRUE(prompt.EchoIsOn());
  }
}

}  // namespace
}  // namespace tarvelo
