/*
 * Takes the password from TARVELO_PASSWORD when it is set, and otherwise asks on the controlling
 * terminal, so standard input can carry other data. Each prompt turns echo off, reads bytes up to
 * a line feed or end of input, then puts the saved settings back.
 */
#include "cli/password_input.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace tarvelo::cli {
namespace {

// Reads one line from the terminal with echo off; the line break the user types is
// still echoed so the next prompt starts on its own line.
bool AskTerminal(int tty, std::string_view prompt, std::string& answer) {
  if (::write(tty, prompt.data(), prompt.size()) < 0) return false;
  termios saved;
  bool restore = tcgetattr(tty, &saved) == 0;
  if (restore) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    // TCSAFLUSH also drops input typed before the prompt, so stray keys do not become part of the
    // answer.
    tcsetattr(tty, TCSAFLUSH, &quiet);
  }
  answer.clear();
  bool ok = true;
  for (;;) {
    char c;
    ssize_t got = ::read(tty, &c, 1);
    // A signal handler can interrupt the read; trying again keeps what was typed so far.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0 || c == '\n') break;
    if (c != '\r') answer.push_back(c);
  }
  if (restore) tcsetattr(tty, TCSAFLUSH, &saved);
  return ok;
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
    // A failed second read counts as Mismatch, the same as two different answers.
    if (confirm && (!AskTerminal(tty, "Password (again): ", again) || again != password)) {
      result = PasswordRead::Mismatch;
    }
  }
  ::close(tty);
  return result;
}

}  // namespace tarvelo::cli
