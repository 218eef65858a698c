// tarvelo-cli: the tool's work without windows, for release pipelines.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tarvelo::cli {

struct CliContext {
  std::ostream& out;
  std::ostream& err;
  std::istream& in;            // where "-" reads a list from
  bool errIsTerminal = false;  // progress is drawn only on a terminal
};

// Exit status: 0 success, 1 failure of the work (or, for the commands that compare, a
// difference), 2 usage error or input that cannot be read.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// args excludes the program name.
int RunCli(const std::vector<std::string>& args, CliContext& context);

// One function per subcommand; args excludes the subcommand's name.
int RunDigestCommand(const std::vector<std::string>& args, CliContext& context);
int RunExportDllCommand(const std::vector<std::string>& args, CliContext& context);
int RunShowCommand(const std::vector<std::string>& args, CliContext& context);
int RunConvertCommand(const std::vector<std::string>& args, CliContext& context);
int RunScanCommand(const std::vector<std::string>& args, CliContext& context);
int RunVerifyCommand(const std::vector<std::string>& args, CliContext& context);
int RunDiffCommand(const std::vector<std::string>& args, CliContext& context);
int RunCheckCommand(const std::vector<std::string>& args, CliContext& context);
int RunUpdateCommand(const std::vector<std::string>& args, CliContext& context);
// Signing needs libsodium: the Windows builds answer these with a note and status 2.
int RunKeygenCommand(const std::vector<std::string>& args, CliContext& context);
int RunSignCommand(const std::vector<std::string>& args, CliContext& context);
int RunVerifySignatureCommand(const std::vector<std::string>& args, CliContext& context);

}  // namespace tarvelo::cli
