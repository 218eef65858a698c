#include "cli/cli.h"

#include <ostream>
#include <string_view>

#include "scan/md5_lanes.h"

namespace tarvelo::cli {
namespace {

constexpr std::string_view kVersion = "tarvelo-cli 1.0.0";

constexpr std::string_view kUsage =
    "Usage: tarvelo-cli COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  digest FILE... [--block-mib N] [--jobs N]\n"
    "                                   print <DIGEST> <SIZE> <PATH> for each file\n"
    "  export-dll PATH                  write the companion library VF.dll to PATH\n"
    "  show LIST                        print name, digest and size text, TAB-separated,\n"
    "                                   for each row of an XML or JSON list\n"
    "  convert IN OUT [--template T]    read an XML or JSON list and write it as OUT's\n"
    "                                   extension says: xml, json, csv, or txt with lines\n"
    "                                   from T (default \"[MD5]|[SIZE]|[FILE_NAME]\")\n"
    "  scan SOURCE... [--root DIR] [-o OUT] [--template T] [--jobs N]\n"
    "       [--exclude PATTERN]... [--exclude-dir NAME]... [--quiet] [--json]\n"
    "       [--allow-unreadable] [--allow-unsafe] [--cache FILE] [--no-cache]\n"
    "                                   list every regular file of the sources with its\n"
    "                                   digest and size; XML on stdout without -o, else\n"
    "                                   OUT's format; the root defaults to the parent\n"
    "                                   folder of the last source; exit 1 when a file\n"
    "                                   or folder could not be read (0 with\n"
    "                                   --allow-unreadable) or a name is unsafe or a\n"
    "                                   duplicate on Windows (0 with --allow-unsafe),\n"
    "                                   2 when a source lies outside the root; with\n"
    "                                   --cache, files whose size, times and identity\n"
    "                                   FILE holds are not read (--no-cache: read all\n"
    "                                   and write FILE afresh); a summary on stderr\n"
    "                                   (--json: on stdout, which needs -o)\n"
    "  verify LIST --root DIR [--extra] [--jobs N] [--exclude PATTERN]...\n"
    "       [--exclude-dir NAME]... [--quiet] [--json] [--cache FILE] [--no-cache]\n"
    "                                   compare the files under DIR with LIST: prints\n"
    "                                   changed, missing, unreadable, duplicate, unsafe\n"
    "                                   (and with --extra, extra) names; exit 0 when all\n"
    "                                   match, 1 when not, 2 on errors or unsafe names\n"
    "  check LIST [--json]              lint a list before publishing it: unsafe,\n"
    "                                   duplicate, long-name, empty-digest, bad-digest,\n"
    "                                   bad-size and not-gbk rows; exit 0 when clean, 1\n"
    "                                   when not, 2 when the list cannot be read\n"
    "  diff OLD NEW [--json]            added, removed, moved and changed names between\n"
    "                                   two lists and the bytes to download; exit 0 when\n"
    "                                   equal, 1 when not, 2 on errors\n"
    "  keygen KEYFILE [--no-password] [--force]\n"
    "                                   write a key pair in minisign's formats: KEYFILE\n"
    "                                   (secret, protected by a password from the terminal\n"
    "                                   or TARVELO_PASSWORD) and KEYFILE.pub\n"
    "  sign LIST --key KEYFILE          write the signature LIST.minisig\n"
    "  verify-signature LIST --pub KEYFILE.pub\n"
    "                                   check LIST.minisig; exit 0 when good, 1 when bad\n"
    "                                   or made with another key, 2 on unreadable input\n"
    "                                   (signing is in the Linux build only)\n"
    "\n"
    "Options:\n"
    "  --help       show this text\n"
    "  --version    show the version\n";

struct Command {
  std::string_view name;
  int (*run)(const std::vector<std::string>&, CliContext&);
};

constexpr Command kCommands[] = {
    {"digest", RunDigestCommand},
    {"export-dll", RunExportDllCommand},
    {"show", RunShowCommand},
    {"convert", RunConvertCommand},
    {"scan", RunScanCommand},
    {"verify", RunVerifyCommand},
    {"diff", RunDiffCommand},
    {"keygen", RunKeygenCommand},
    {"sign", RunSignCommand},
    {"verify-signature", RunVerifySignatureCommand},
    {"check", RunCheckCommand},
};

}  // namespace

int RunCli(const std::vector<std::string>& args, CliContext& context) {
  if (args.empty()) {
    context.err << kUsage;
    return kExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    context.out << kUsage;
    return kExitOk;
  }
  if (!Md5PathInUse().refusal.empty()) {
    context.err << "tarvelo-cli: " << Md5PathInUse().refusal << '\n';
    return kExitUsage;
  }
  if (args[0] == "--version") {
    context.out << kVersion << '\n' << "MD5: " << Md5PathName(Md5PathInUse().path) << '\n';
    return kExitOk;
  }
  for (const Command& command : kCommands) {
    if (args[0] == command.name) {
      return command.run(std::vector<std::string>(args.begin() + 1, args.end()), context);
    }
  }
  context.err << "tarvelo-cli: unknown command '" << args[0] << "'\n\n" << kUsage;
  return kExitUsage;
}

}  // namespace tarvelo::cli
