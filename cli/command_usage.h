// Each command's usage, printed by COMMAND --help on stdout and after a usage error on
// stderr. A LIST, IN, OLD or NEW of "-" is standard input; an OUT of "-" standard output.
#pragma once

namespace tarvelo::cli {

inline constexpr char kDigestUsage[] = "Usage: tarvelo-cli digest FILE... [--block-mib N] [--jobs N]\n";
inline constexpr char kExportDllUsage[] = "Usage: tarvelo-cli export-dll PATH [--x64]\n";
inline constexpr char kShowUsage[] = "Usage: tarvelo-cli show LIST\n";
inline constexpr char kConvertUsage[] = "Usage: tarvelo-cli convert IN OUT [--format F] [--template T]\n";
inline constexpr char kScanUsage[] =
    "Usage: tarvelo-cli scan SOURCE... [--root DIR] [-o OUT] [--format F] [--template T] [--jobs N]\n"
    "                        [--exclude PATTERN]... [--exclude-dir NAME]... [--quiet] [--json]\n"
    "                        [--allow-unreadable] [--allow-unsafe] [--fail-empty] [--cache FILE]\n"
    "                        [--no-cache]\n";
inline constexpr char kVerifyUsage[] =
    "Usage: tarvelo-cli verify LIST --root DIR [--extra] [--jobs N] [--exclude PATTERN]...\n"
    "                          [--exclude-dir NAME]... [--quiet] [--json] [--cache FILE] [--no-cache]\n";
inline constexpr char kCheckUsage[] = "Usage: tarvelo-cli check LIST [--json]\n";
inline constexpr char kDiffUsage[] = "Usage: tarvelo-cli diff OLD NEW [--json]\n";
inline constexpr char kUpdateUsage[] =
    "Usage: tarvelo-cli update INSTALL_DIR --list LOCATION [--from BASE] [--pub KEY.pub... | --allow-unsigned]\n"
    "                          [--adopt] [--jobs N] [--json] [--quiet]\n";
// KEYFILE receives the secret key; the public key goes beside it as KEYFILE.pub.
inline constexpr char kKeygenUsage[] = "Usage: tarvelo-cli keygen KEYFILE [--no-password] [--force]\n";
inline constexpr char kSignUsage[] =
    "Usage: tarvelo-cli sign LIST --key KEYFILE [--list-version N] [--expires-in DAYS | --expires DATE]\n";
// The first --pub stands outside the brackets because at least one key is required.
inline constexpr char kVerifySignatureUsage[] =
    "Usage: tarvelo-cli verify-signature LIST --pub KEYFILE.pub [--pub KEYFILE.pub]... [--min-version N]\n"
    "                                    [--at TIME]\n";

}  // namespace tarvelo::cli
