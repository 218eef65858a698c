// Runs tarvelo-cli in-process and captures what it prints.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace tarvelo::testing {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

inline CliRun RunTool(const std::vector<std::string>& args, bool errIsTerminal = false) {
  std::ostringstream out, err;
  cli::CliContext context{out, err, errIsTerminal};
  int status = cli::RunCli(args, context);
  return {status, out.str(), err.str()};
}

}  // namespace tarvelo::testing
