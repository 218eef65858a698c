#include <optional>
#include <ostream>

#include "cli/cli.h"
#include "cli/pipeline_options.h"
#include "common/text.h"
#include "scan/feature_digest.h"
#include "scan/parallel_digest.h"

namespace tarvelo::cli {

int RunDigestCommand(const std::vector<std::string>& args, CliContext& context) {
  std::vector<std::string> files;
  std::optional<int> blockSizeMiB;
  int jobs = DefaultDigestJobs();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--block-mib") {
      if (i + 1 >= args.size()) {
        context.err << "tarvelo-cli digest: --block-mib needs a value\n";
        return kExitUsage;
      }
      const std::string& value = args[++i];
      int64_t parsed = ParseInteger(value);
      if (value.find_first_not_of("0123456789") != std::string::npos || parsed < 1 || parsed > kMaxBlockSizeMiB) {
        context.err << "tarvelo-cli digest: --block-mib must be a whole number from 1 to " << kMaxBlockSizeMiB << "\n";
        return kExitUsage;
      }
      blockSizeMiB = static_cast<int>(parsed);
    } else if (arg == "--jobs") {
      std::optional<int> parsed = i + 1 < args.size() ? ParseJobs(args[i + 1]) : std::nullopt;
      if (!parsed) {
        context.err << "tarvelo-cli digest: --jobs must be a whole number from 1 to " << kMaxJobs << "\n";
        return kExitUsage;
      }
      jobs = *parsed;
      ++i;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
      context.err << "tarvelo-cli digest: unknown option '" << arg << "'\n";
      return kExitUsage;
    } else if (arg != "--") {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    context.err << "Usage: tarvelo-cli digest FILE... [--block-mib N] [--jobs N]\n";
    return kExitUsage;
  }

  // Every file is digested first, on the threads, then printed in the order given.
  std::vector<FileDigest> digests = DigestFiles(files, jobs, nullptr, blockSizeMiB);
  int status = kExitOk;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    const std::string& digest = digests[i].digest;
    int64_t size = digests[i].size;
    if (digest.empty()) {
      context.err << "tarvelo-cli digest: cannot read " << file << "\n";
      status = kExitFailure;
      continue;
    }
    context.out << digest << ' ' << size << ' ' << file << '\n';
  }
  return status;
}

}  // namespace tarvelo::cli
