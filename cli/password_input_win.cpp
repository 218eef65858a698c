#include "cli/password_input.h"

#include <windows.h>

#include <string_view>

#include "common/utf8.h"

namespace tarvelo::cli {
namespace {

// What the Ctrl-C handler needs to turn echo back on; set only while echo is off.
HANDLE volatile g_echoOffConsole = nullptr;
DWORD volatile g_echoMode = 0;

BOOL WINAPI RestoreEchoOnBreak(DWORD) {
  if (HANDLE console = g_echoOffConsole) SetConsoleMode(console, g_echoMode);
  // The default handler ends the process as before.
  return FALSE;
}

// Echo off for one answer, and on again however the answer ends, Ctrl-C and Ctrl-Break
// included.
class EchoOff {
 public:
  explicit EchoOff(HANDLE input) : input_(input) {
    if (!GetConsoleMode(input, &saved_)) return;
    g_echoMode = saved_;
    g_echoOffConsole = input;
    SetConsoleCtrlHandler(RestoreEchoOnBreak, TRUE);
    SetConsoleMode(input, (saved_ | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~DWORD{ENABLE_ECHO_INPUT});
    active_ = true;
  }
  ~EchoOff() {
    if (!active_) return;
    SetConsoleMode(input_, saved_);
    g_echoOffConsole = nullptr;
    SetConsoleCtrlHandler(RestoreEchoOnBreak, FALSE);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  HANDLE input_;
  DWORD saved_ = 0;
  bool active_ = false;
};

void Write(HANDLE output, std::wstring_view text) {
  DWORD written = 0;
  WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Reads one line from the console with echo off, as UTF-16 so any character the user can
// type arrives; the line break is written back so the next prompt starts on its own line.
bool AskConsole(HANDLE input, HANDLE output, std::wstring_view prompt, std::string& answer) {
  Write(output, prompt);
  std::wstring line;
  {
    EchoOff echoOff(input);
    for (;;) {
      wchar_t c;
      DWORD got = 0;
      if (!ReadConsoleW(input, &c, 1, &got, nullptr)) return false;
      if (got == 0 || c == L'\n') break;
      if (c != L'\r') line.push_back(c);
    }
  }
  Write(output, L"\r\n");
  answer = WideToUtf8(line);
  SecureZeroMemory(line.data(), line.size() * sizeof(wchar_t));
  return true;
}

// TARVELO_PASSWORD as UTF-8, whatever the system's code page.
bool PasswordFromEnvironment(std::string& password) {
  DWORD length = GetEnvironmentVariableW(L"TARVELO_PASSWORD", nullptr, 0);
  if (length == 0) {
    // Set but empty is still set.
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
    password.clear();
    return true;
  }
  std::wstring value(length, L'\0');
  value.resize(GetEnvironmentVariableW(L"TARVELO_PASSWORD", value.data(), length));
  password = WideToUtf8(value);
  SecureZeroMemory(value.data(), value.size() * sizeof(wchar_t));
  return true;
}

// The console itself, not standard input: a list or a key may be coming through a pipe.
class Console {
 public:
  Console()
      : input_(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr)),
        output_(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr)) {}
  ~Console() {
    if (input_ != INVALID_HANDLE_VALUE) CloseHandle(input_);
    if (output_ != INVALID_HANDLE_VALUE) CloseHandle(output_);
  }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  bool Usable() const {
    DWORD mode;
    return input_ != INVALID_HANDLE_VALUE && output_ != INVALID_HANDLE_VALUE && GetConsoleMode(input_, &mode);
  }
  HANDLE input() const { return input_; }
  HANDLE output() const { return output_; }

 private:
  HANDLE input_;
  HANDLE output_;
};

}  // namespace

PasswordRead ReadPassword(bool confirm, std::string& password) {
  if (PasswordFromEnvironment(password)) return PasswordRead::Ok;
  Console console;
  if (!console.Usable()) return PasswordRead::NoTerminal;
  if (!AskConsole(console.input(), console.output(), L"Password: ", password)) return PasswordRead::NoTerminal;
  if (!confirm) return PasswordRead::Ok;
  std::string again;
  PasswordRead result = PasswordRead::Ok;
  if (!AskConsole(console.input(), console.output(), L"Password (again): ", again) || again != password) {
    result = PasswordRead::Mismatch;
  }
  SecureZeroMemory(again.data(), again.size());
  return result;
}

}  // namespace tarvelo::cli
