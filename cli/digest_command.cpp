#include <optional>
#include <ostream>

#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "cli/command_line.h"
#include "cli/command_usage.h"
#include "cli/pipeline_options.h"
#include "common/text.h"
#include "digest/block_size.h"
#include "digest/parallel_digest.h"

namespace tarvelo::cli {

int RunDigestCommand(const std::vector<std::string>& args, CliContext& context) {
  std::vector<std::string> files;
  BlockSize blockSize = kListBlockSize;
  int jobs = DefaultDigestJobs();
  const CliOption blockOption{"--block-mib", true, [&blockSize](const std::string& value) {
                                std::optional<BlockSize> parsed;
                                if (value.find_first_not_of("0123456789") == std::string::npos) {
                                  parsed = BlockSize::FromMebibytes(ParseInteger(value));
                                }
                                if (!parsed) {
                                  return "--block-mib must be a whole number from 1 to " +
                                         std::to_string(BlockSize::kMaxMebibytes) + ", not '" + value + "'";
                                }
                                blockSize = *parsed;
                                return std::string();
                              }};
  const CommandSyntax syntax{"digest", "", {blockOption, JobsOption(jobs)}};
  if (!ParseCommandLine(args, syntax, files, context.err)) return kExitUsage;
  if (std::string problem = PositionalsProblem(files, {"FILE..."}); !problem.empty()) {
    ReportUsageError(context.err, "digest", problem, kDigestUsage);
    return kExitUsage;
  }

  // Every file is digested first, on the threads, then printed in the order given.
  std::vector<FileDigest> digests = DigestFiles(files, jobs, blockSize);
  int status = kExitOk;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    const std::string digest = digests[i].Hex();
    int64_t size = digests[i].size;
    if (digest.empty()) {
      ReportProblem(context.err, "digest", OpenProblem(file));
      status = kExitFailure;
      continue;
    }
    context.out << digest << ' ' << size << ' ' << file << '\n';
  }
  return status;
}

}  // namespace tarvelo::cli
