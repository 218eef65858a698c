/*
 * Passes the arguments after the program name and the standard streams to RunCli, whose status
 * becomes the exit code.
 */
#include <unistd.h>

#include <iostream>

#include "cli/cli.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  tarvelo::cli::CliContext context{std::cout, std::cerr, std::cin, isatty(STDERR_FILENO) != 0};
  int status = tarvelo::cli::RunCli(args, context);
  std::cout.flush();
  return status;
}
