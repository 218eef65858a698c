#include "cli/password_input.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <string_view>

namespace tarvelo::cli {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What a signal handler needs to turn echo back on; the descriptor is set only while
// echo is off.
volatile sig_atomic_t g_echoOffTerminal = -1;
termios g_echoSettings;

extern "C" void RestoreEchoAndEnd(int signal) {
  if (g_echoOffTerminal >= 0) tcsetattr(g_echoOffTerminal, TCSANOW, &g_echoSettings);
  // The default action ends the process as the signal meant to, once this handler returns.
  struct sigaction fallBack = {};
  fallBack.sa_handler = SIG_DFL;
  sigaction(signal, &fallBack, nullptr);
  raise(signal);
}

// Echo off for one answer, and on again however the answer ends: a signal that would end
// the process (Ctrl-C, Ctrl-\, a closed terminal, kill) first restores the terminal,
// then ends it as before. Signals the process ignores stay ignored.
class EchoOff {
 public:
  explicit EchoOff(int tty) : tty_(tty) {
    if (tcgetattr(tty, &saved_) != 0) return;
    g_echoSettings = saved_;
    g_echoOffTerminal = tty;
    struct sigaction restore = {};
    restore.sa_handler = RestoreEchoAndEnd;
    sigemptyset(&restore.sa_mask);
    for (int signal : kEndingSignals) sigaddset(&restore.sa_mask, signal);
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], nullptr, &previous_[i]);
      if (previous_[i].sa_handler != SIG_IGN) sigaction(kEndingSignals[i], &restore, nullptr);
    }
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    tcsetattr(tty, TCSAFLUSH, &quiet);
    active_ = true;
  }
  ~EchoOff() {
    if (!active_) return;
    // The terminal first: a signal between the two steps still finds the handler.
    tcsetattr(tty_, TCSAFLUSH, &saved_);
    g_echoOffTerminal = -1;
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &previous_[i], nullptr);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  int tty_;
  termios saved_ = {};
  struct sigaction previous_[std::size(kEndingSignals)] = {};
  bool active_ = false;
};

// Reads one line from the terminal with echo off; the line break the user types is
// still echoed so the next prompt starts on its own line.
bool AskTerminal(int tty, std::string_view prompt, std::string& answer) {
  if (::write(tty, prompt.data(), prompt.size()) < 0) return false;
  EchoOff echoOff(tty);
  answer.clear();
  for (;;) {
    char c;
    ssize_t got = ::read(tty, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0 || c == '\n') return true;
    if (c != '\r') answer.push_back(c);
  }
}

}  // namespace

PasswordRead ReadPassword(bool confirm, std::string& password) {
  if (const char* fromEnvironment = std::getenv("TARVELO_PASSWORD")) {
    password = fromEnvironment;
    return PasswordRead::Ok;
  }
  int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return PasswordRead::NoTerminal;
  PasswordRead result = PasswordRead::NoTerminal;
  std::string again;
  if (AskTerminal(tty, "Password: ", password)) {
    result = PasswordRead::Ok;
    if (confirm && (!AskTerminal(tty, "Password (again): ", again) || again != password)) {
      result = PasswordRead::Mismatch;
    }
  }
  ::close(tty);
  return result;
}

}  // namespace tarvelo::cli
