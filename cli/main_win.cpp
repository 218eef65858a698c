#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>

#include "cli/cli.h"
#include "common/utf8.h"

int wmain(int argc, wchar_t** argv) {
  // Everything the CLI prints is UTF-8.
  SetConsoleOutputCP(CP_UTF8);
  // The C runtime's text mode would turn every "\n" into CR LF and stop reading at
  // Ctrl-Z: JSON and report lines end in LF as on every platform, and a list read from
  // standard input or written to standard output keeps its bytes (its own CR LF would
  // become CR CR LF).
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(tarvelo::WideToUtf8(argv[i]));
  tarvelo::cli::CliContext context{std::cout, std::cerr, std::cin, _isatty(_fileno(stderr)) != 0};
  int status = tarvelo::cli::RunCli(args, context);
  std::cout.flush();
  return status;
}
