// The real minisign, which the signing tests take as the judge of the formats, and a
// scoped TARVELO_PASSWORD.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tarvelo::testing {

inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs minisign with args; input (e.g. a password and its line break) is its stdin,
// which minisign reads passwords from when it is not a terminal. Returns the exit status.
// With output, its standard output is kept there.
inline int RunMinisign(const std::vector<std::string>& args, const std::string& input = "",
                       std::string* output = nullptr) {
  std::string command = "printf %s " + ShellQuoted(input) + " | minisign";
  for (const std::string& arg : args) command += " " + ShellQuoted(arg);
  if (output == nullptr) {
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  output->clear();
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, got);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ScopedPassword {
 public:
  explicit ScopedPassword(const std::string& password) { setenv("TARVELO_PASSWORD", password.c_str(), 1); }
  ~ScopedPassword() { unsetenv("TARVELO_PASSWORD"); }
  ScopedPassword(const ScopedPassword&) = delete;
  ScopedPassword& operator=(const ScopedPassword&) = delete;
};

}  // namespace tarvelo::testing
