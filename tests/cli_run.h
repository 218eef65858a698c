// Runs tarvelo-cli in-process and captures what it prints.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#endif

#include "cli/cli.h"

namespace tarvelo::testing {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

inline CliRun RunTool(const std::vector<std::string>& args, bool errIsTerminal = false) {
  std::ostringstream out, err;
  std::istringstream in;
  cli::CliContext context{out, err, in, errIsTerminal};
  int status = cli::RunCli(args, context);
  return {status, out.str(), err.str()};
}

// As RunTool, with input as what the command reads from standard input.
inline CliRun RunToolWithInput(const std::vector<std::string>& args, const std::string& input) {
  std::ostringstream out, err;
  std::istringstream in(input);
  cli::CliContext context{out, err, in};
  int status = cli::RunCli(args, context);
  return {status, out.str(), err.str()};
}

#ifndef _WIN32
// As RunTool, in a child process that an alarm ends after the given seconds, so a
// command that blocks fails its test instead of hanging the suite. A child that did
// not finish gives status -1 and says why in err.
inline CliRun RunToolInChild(const std::vector<std::string>& args, unsigned seconds = 60) {
  std::fflush(nullptr);
  FILE* outFile = std::tmpfile();
  FILE* errFile = std::tmpfile();
  pid_t child = fork();
  if (child == 0) {
    alarm(seconds);
    CliRun run = RunTool(args);
    std::fwrite(run.out.data(), 1, run.out.size(), outFile);
    std::fwrite(run.err.data(), 1, run.err.size(), errFile);
    std::fflush(nullptr);
    _exit(run.status);
  }
  int wait = 0;
  CliRun run{-1, "", ""};
  if (child < 0 || waitpid(child, &wait, 0) != child) {
    run.err = "could not run the child";
  } else if (WIFSIGNALED(wait)) {
    run.err = "the child was ended by signal " + std::to_string(WTERMSIG(wait)) + " (an alarm means it blocked)";
  } else {
    auto slurp = [](FILE* file) {
      std::string bytes;
      std::rewind(file);
      char chunk[4096];
      for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
      return bytes;
    };
    run = {WEXITSTATUS(wait), slurp(outFile), slurp(errFile)};
  }
  std::fclose(outFile);
  std::fclose(errFile);
  return run;
}
#endif

}  // namespace tarvelo::testing
