/*
 * Entry point of the command line tool behind main's argument handling. RunCli answers the global
 * options itself, then looks the first argument up in kCommands and hands the remaining ones to
 * that command's function, whose return value becomes the exit status. Output goes through the
 * streams of the CliContext: requested text to out, complaints to err. The general help comes from
 * Usage, the help of a single command from its table entry.
 */
#include "cli/cli.h"

#include <ostream>
#include <string_view>

#include "cli/cli_messages.h"
#include "cli/command_usage.h"
#include "cli/version_text.h"
#include "digest/md5_lanes.h"

namespace tarvelo::cli {
namespace {

// The formats' words come from their table (listfile/list_formats.h).
const std::string& Usage() {
  // Built on the first call and kept until the program ends, so callers can hold the reference,
  // and a run that prints no general help never pays for the concatenation.
  static const std::string usage = [] {
    const std::string read = FormatNames(ListedFormats::Read);
    // Only the format names and extensions are filled in. Commands, options, defaults and exit
    // statuses are literal text here, so a change to a command's behaviour has to be carried over
    // by hand.
    return std::string() +
        "Usage: tarvelo-cli COMMAND [ARGS]\n"
        "\n"
        "Commands:\n"
        "  digest FILE... [--block-mib N] [--jobs N]\n"
        "                                   print <DIGEST> <SIZE> <PATH> for each file\n"
        "  export-dll PATH [--x64]          write the companion library VF.dll to PATH: the\n"
        "                                   32-bit one, or with --x64 the 64-bit one\n"
        "  show LIST                        print name, digest and size text, TAB-separated,\n"
        "                                   for each row of an " + read + " list\n"
        "  convert IN OUT [--format F] [--template T]\n"
        "                                   read an " + read + " list and write it as OUT's\n"
        "                                   extension says: " + FormatExtensions(ListedFormats::All, {}, ", or ") +
        " with lines\n"
        "                                   from T (default \"[MD5]|[SIZE]|[FILE_NAME]\")\n"
        "  scan SOURCE... [--root DIR] [-o OUT] [--format F] [--template T] [--jobs N]\n"
        "       [--exclude PATTERN]... [--exclude-dir NAME]... [--quiet] [--json]\n"
        "       [--allow-unreadable] [--allow-unsafe] [--fail-empty] [--cache FILE]\n"
        "       [--no-cache]\n"
        "                                   list every regular file of the sources with its\n"
        "                                   digest and size; XML on stdout without -o, else\n"
        "                                   OUT's format; the root defaults to the parent\n"
        "                                   folder of the last source; exit 1 when a file\n"
        "                                   or folder could not be read (0 with\n"
        "                                   --allow-unreadable) or a name is unsafe or a\n"
        "                                   duplicate on Windows (0 with --allow-unsafe) or,\n"
        "                                   with --fail-empty, no file was listed; 2 when a\n"
        "                                   source is missing or lies outside the root or\n"
        "                                   OUT cannot be written; with --cache, files whose\n"
        "                                   size, times and identity FILE holds are not read\n"
        "                                   (--no-cache: read all and write FILE afresh); a\n"
        "                                   summary on stderr (--json: on stdout, which needs\n"
        "                                   -o)\n"
        "  verify LIST --root DIR [--extra] [--jobs N] [--exclude PATTERN]...\n"
        "       [--exclude-dir NAME]... [--quiet] [--json] [--cache FILE] [--no-cache]\n"
        "                                   compare the files under DIR with LIST: prints\n"
        "                                   changed, missing, unreadable, duplicate, unsafe\n"
        "                                   (and with --extra, extra) names; exit 0 when all\n"
        "                                   match, 1 when not, 2 on errors or unsafe names\n"
        "  check LIST [--json]              lint a list before publishing it: unsafe,\n"
        "                                   duplicate, long-name, empty-digest, bad-digest,\n"
        "                                   bad-size, not-gbk and short-name rows; exit 0\n"
        "                                   when clean, 1 when not, 2 when the list cannot be\n"
        "                                   read\n"
        "  diff OLD NEW [--json]            added, removed, moved and changed names between\n"
        "                                   two lists and the bytes to download; exit 0 when\n"
        "                                   equal, 1 when not, 2 on errors\n"
        "  update INSTALL_DIR --list LOCATION [--from BASE] [--pub KEY.pub]... [--jobs N]\n"
        "       [--json] [--quiet]\n"
        "                                   bring INSTALL_DIR to the list LOCATION: files that\n"
        "                                   differ are copied from BASE (default: the list's\n"
        "                                   folder), checked, then switched in through a\n"
        "                                   journal; with --pub the list's signature must be\n"
        "                                   good, current and not older than the last applied;\n"
        "                                   exit 0 updated or up to date, 1 failed (the folder\n"
        "                                   unchanged or rolled back), 2 refused\n"
        "  keygen KEYFILE [--no-password] [--force]\n"
        "                                   write a key pair in minisign's formats: KEYFILE\n"
        "                                   (secret, protected by a password from the terminal\n"
        "                                   or TARVELO_PASSWORD) and KEYFILE.pub\n"
        "  sign LIST --key KEYFILE [--list-version N] [--expires-in DAYS | --expires DATE]\n"
        "                                   write the signature LIST.minisig; its trusted\n"
        "                                   comment carries the list's version and expiry\n"
        "  verify-signature LIST --pub KEYFILE.pub [--pub KEYFILE.pub]... [--min-version N]\n"
        "       [--at TIME]                 check LIST.minisig against any of the keys; exit 0\n"
        "                                   when good and current, 1 when bad, made with\n"
        "                                   another key, expired (at TIME, default now) or\n"
        "                                   below version N, 2 on unreadable input\n"
        "\n"
        "A LIST, IN, OLD or NEW of - is read from standard input (" + read + ", told by its\n"
        "first character); an OUT of - is standard output, in XML unless --format names\n" +
        FormatExtensions(ListedFormats::All) + ". A value may follow its option after '=' (--jobs=4).\n"
        "\n"
        "Options:\n"
        "  --help       show this text; COMMAND --help shows the command's usage\n"
        "  --version    show the version, the commit, the platform, the MD5 path and\n"
        "               whether signing is built in\n";
  }();
  return usage;
}

// One row of the dispatch table. run receives the arguments after the command's name and returns
// the exit status. name and usage are views that own nothing, so they must refer to text that
// lives as long as the program, such as literals.
struct Command {
  std::string_view name;
  int (*run)(const std::vector<std::string>&, CliContext&);
  std::string_view usage;
};

// The order of the rows has no effect, because names are compared whole: "verify" does not catch
// "verify-signature". A new command needs a row here to be reachable and, separately, an entry in
// the text of Usage to be listed in the general help.
constexpr Command kCommands[] = {
    {"digest", RunDigestCommand, kDigestUsage},
    {"export-dll", RunExportDllCommand, kExportDllUsage},
    {"show", RunShowCommand, kShowUsage},
    {"convert", RunConvertCommand, kConvertUsage},
    {"scan", RunScanCommand, kScanUsage},
    {"verify", RunVerifyCommand, kVerifyUsage},
    {"diff", RunDiffCommand, kDiffUsage},
    {"keygen", RunKeygenCommand, kKeygenUsage},
    {"sign", RunSignCommand, kSignUsage},
    {"verify-signature", RunVerifySignatureCommand, kVerifySignatureUsage},
    {"check", RunCheckCommand, kCheckUsage},
    {"update", RunUpdateCommand, kUpdateUsage},
};

// --help or -h among a command's arguments, before a "--" that ends the options.
bool AsksForHelp(const std::vector<std::string>& args) {
  // Starts at 1 because args[0] is still the command's name here. The scan stops at "--", so
  // "digest -- --help" reaches the digest command with --help as an ordinary argument, while
  // "digest --help" prints the usage.
  for (size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
    if (args[i] == "--help" || args[i] == "-h") return true;
  }
  return false;
}

}  // namespace

// args starts with the command, without the program's own path. The order of the tests below
// decides what still works when the MD5 path is refused.
int RunCli(const std::vector<std::string>& args, CliContext& context) {
  // With no command the help is an error message, so it goes to err with the usage status; asked
  // for by --help, the same text goes to out with success.
  if (args.empty()) {
    context.err << Usage();
    return kExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    context.out << Usage();
    return kExitOk;
  }
  // A non-empty refusal stops the run before any command starts. General help has been answered by
  // now and stays available, but --version, a command's own --help and unknown commands all end
  // here with the refusal and the usage status.
  if (!Md5PathInUse().refusal.empty()) {
    context.err << "tarvelo-cli: " << Md5PathInUse().refusal << '\n';
    return kExitUsage;
  }
  if (args[0] == "--version") {
    context.out << VersionText();
    return kExitOk;
  }
  for (const Command& command : kCommands) {
    if (args[0] != command.name) continue;
    // Tested before run, so help is shown even when the other arguments are wrong or incomplete,
    // as in "convert --help", and nothing of the command is carried out.
    if (AsksForHelp(args)) {
      context.out << command.usage;
      return kExitOk;
    }
    // Drops the name: "check files.xml --json" calls RunCheckCommand with "files.xml" and
    // "--json". The status is passed on unchanged, because commands give the numbers their own
    // meaning; check, for example, returns 2 for a usage error.
    return command.run(std::vector<std::string>(args.begin() + 1, args.end()), context);
  }
  // Reached only when no row matched, since a match returns from inside the loop. The comparison
  // is exact, so "Check" with a capital letter ends here too.
  context.err << "tarvelo-cli: unknown command '" << args[0] << "'\n\n" << Usage();
  return kExitUsage;
}

}  // namespace tarvelo::cli
