#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <iostream>

#include "cli/cli.h"
#include "common/utf8.h"

int wmain(int argc, wchar_t** argv) {
  // Everything the CLI prints is UTF-8.
  SetConsoleOutputCP(CP_UTF8);
  // A list read from standard input or written to standard output keeps its bytes: no
  // CR LF folding, no end at Ctrl-Z, no CR added before the CR LF the formats hold.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(tarvelo::WideToUtf8(argv[i]));
  tarvelo::cli::CliContext context{std::cout, std::cerr, std::cin, _isatty(_fileno(stderr)) != 0};
  int status = tarvelo::cli::RunCli(args, context);
  std::cout.flush();
  return status;
}
