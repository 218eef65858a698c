/*
 * Signs one list with a minisign secret key and writes the signature beside it. RunSignCommand
 * settles the options and terms, starts libsodium and probes the list before UnlockKey may ask for
 * a password; SignListFile then gets the key, with the terms in the trusted comment. One reading
 * of the clock serves the expiry, the trusted comment and the last warning. The helpers print
 * their own errors, so the caller only passes on an exit status.
 */
#include <charconv>
#include <ctime>
#include <optional>
#include <ostream>

#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "cli/command_line.h"
#include "cli/command_usage.h"
#include "cli/password_input.h"
#include "cli/utc_time.h"
#include "cli/version_text.h"
#include "common/file_system.h"
#include "signing/list_signature.h"
#include "signing/list_terms.h"
#include "signing/minisign_key.h"
#include "signing/minisign_text.h"

namespace tarvelo::cli {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Days ahead that still give a time the signature's 64-bit seconds can hold, with room.
constexpr uint64_t kMaxDaysAhead = 1000000;

struct SignOptions {
  std::vector<std::string> lists;
  std::optional<std::string> key;
  std::optional<std::string> listVersion;
  std::optional<std::string> expiresIn;
  std::optional<std::string> expires;
};

// from_chars takes no sign, space or prefix for an unsigned value, and stop must reach the end of
// the text. "12" gives 12, while "", "+12", "-1", "12a" and a number above 64 bits are refused.
bool ReadCount(const std::string& text, uint64_t& value) {
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end;
}

bool ParseSignArguments(const std::vector<std::string>& args, SignOptions& options, std::ostream& err) {
  const CommandSyntax syntax{"sign",
                             kSignUsage,
                             {PathOption("--key", options.key), ValueOption("--list-version", options.listVersion),
                              ValueOption("--expires-in", options.expiresIn), ValueOption("--expires", options.expires)}};
  if (!ParseCommandLine(args, syntax, options.lists, err)) return false;
  std::string problem = PositionalsProblem(options.lists, {"LIST"});
  if (problem.empty() && !options.key) problem = "missing --key KEYFILE";
  if (!problem.empty()) {
    ReportUsageError(err, "sign", problem, kSignUsage);
    return false;
  }
  // Both options set terms.expires, and TermsFromOptions handles --expires last, so without this
  // check it would silently win.
  if (options.expiresIn && options.expires) {
    err << "tarvelo-cli sign: --expires-in and --expires both say when the list expires: give one\n";
    return false;
  }
  return true;
}

// The version and expiry the options ask for, or nullopt after saying what is wrong.
std::optional<signing::ListTerms> TermsFromOptions(const SignOptions& options, int64_t now, std::ostream& err) {
  signing::ListTerms terms;
  if (options.listVersion) {
    if (!ReadCount(*options.listVersion, terms.version)) {
      err << "tarvelo-cli sign: --list-version takes a whole number from 0, not " << *options.listVersion << '\n';
      return std::nullopt;
    }
    // Version 0 is a valid answer, so a flag of its own tells it from no version given.
    terms.hasVersion = true;
  }
  if (options.expiresIn) {
    uint64_t days = 0;
    // The range is checked before the cast and the multiplication below, so neither can overflow.
    // "30" adds 30 * 86400 = 2592000 seconds to now.
    if (!ReadCount(*options.expiresIn, days) || days == 0 || days > kMaxDaysAhead) {
      err << "tarvelo-cli sign: --expires-in takes a number of days from 1 to " << kMaxDaysAhead << ", not "
          << *options.expiresIn << '\n';
      return std::nullopt;
    }
    terms.hasExpiry = true;
    terms.expires = now + static_cast<int64_t>(days) * kSecondsPerDay;
  }
  if (options.expires) {
    std::optional<int64_t> expires = ParseUtcTime(*options.expires);
    if (!expires) {
      err << "tarvelo-cli sign: --expires takes a date, YYYY-MM-DD or YYYY-MM-DDTHH:MM:SSZ in UTC, not "
          << *options.expires << '\n';
      return std::nullopt;
    }
    // A time already past is accepted here; RunSignCommand warns of it once the signature is
    // written.
    terms.hasExpiry = true;
    terms.expires = *expires;
  }
  return terms;
}

// The unlocked key, or the exit status after saying why there is none.
std::optional<int> UnlockKey(const std::string& keyPath, signing::SecretKey& key, std::ostream& err) {
  std::string text;
  switch (ReadWholeFileUpTo(keyPath, signing::kMaxMinisignFileBytes, text)) {
    case BoundedRead::Read: break;
    case BoundedRead::Unreadable:
      err << "tarvelo-cli sign: cannot read the secret key " << keyPath << ": " << OpenReason(keyPath) << '\n';
      return kExitUsage;
    case BoundedRead::TooLarge:
      err << "tarvelo-cli sign: " << keyPath << " is not a minisign secret key (it holds more than "
          << signing::kMaxMinisignFileBytes / 1024 << " KiB)\n";
      return kExitUsage;
  }
  std::optional<signing::SecretKeyFile> file = signing::ParseSecretKeyFile(text);
  if (!file) {
    err << "tarvelo-cli sign: " << keyPath << " is not a minisign secret key\n";
    return kExitUsage;
  }
  std::string password;
  // A key file that is not encrypted is unlocked without a question, so it also works where there
  // is no terminal.
  if (file->encrypted) {
    if (ReadPassword(false, password) != PasswordRead::Ok) {
      err << "tarvelo-cli sign: " << keyPath
          << " is protected by a password and there is no terminal to ask for it: set TARVELO_PASSWORD\n";
      return kExitUsage;
    }
  }
  const signing::KeyUnlock unlocked = signing::UnlockSecretKey(*file, password, key);
  // Wiped before the outcome is looked at, so that each return below leaves this copy of the
  // password cleared.
  signing::WipeText(password);
  switch (unlocked) {
    case signing::KeyUnlock::Ok: return std::nullopt;
    case signing::KeyUnlock::WrongPassword:
      err << "tarvelo-cli sign: wrong password for " << keyPath << '\n';
      return kExitFailure;
    case signing::KeyUnlock::Damaged:
      err << "tarvelo-cli sign: " << keyPath << " is damaged (its checksum does not match)\n";
      return kExitUsage;
    case signing::KeyUnlock::OutOfMemory:
      err << "tarvelo-cli sign: not enough memory to unlock " << keyPath << '\n';
      return kExitFailure;
  }
  // Reached only by a value outside the cases above; it keeps such a value from passing for an
  // unlocked key.
  return kExitFailure;
}

}  // namespace

// cli/signing_unavailable.cpp defines this function and RunSignCommand too, so a program can link
// only one of the two files.
bool SigningBuiltIn() { return true; }

int RunSignCommand(const std::vector<std::string>& args, CliContext& context) {
  SignOptions options;
  if (!ParseSignArguments(args, options, context.err)) return kExitUsage;
  const std::string& listPath = options.lists[0];
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  std::optional<signing::ListTerms> terms = TermsFromOptions(options, now, context.err);
  if (!terms) return kExitUsage;
  // Comes ahead of UnlockKey and SignListFile, so a failed start ends the command before any key
  // is read.
  if (!signing::StartSigning()) {
    context.err << "tarvelo-cli sign: libsodium cannot start (no source of randomness)\n";
    return kExitFailure;
  }
  // A list that cannot be read stops the command before a password is asked.
  if (ReadOnlyFile probe; !probe.Open(listPath)) {
    ReportProblem(context.err, "sign", OpenProblem(listPath));
    return kExitUsage;
  }
  signing::SecretKey key;
  if (std::optional<int> failed = UnlockKey(*options.key, key, context.err)) return *failed;

  std::optional<std::string> signature = signing::SignListFile(
      listPath, key, signing::SignatureTrustedComment(LastPathComponent(listPath), now, *terms));
  // SignListFile gets the path and not the probe's open file, so a list removed since the probe
  // still fails here.
  if (!signature) {
    ReportProblem(context.err, "sign", OpenProblem(listPath));
    return kExitUsage;
  }
  // "files.md5" gives "files.md5.minisig", the name under which the update command looks for the
  // signature of a list.
  std::string signaturePath = listPath + ".minisig";
  if (std::optional<FileWriteError> error = WriteFileReplacingOrWhy(signaturePath, *signature)) {
    ReportProblem(context.err, "sign", FileWriteProblem(*error, signaturePath));
    return kExitFailure;
  }
  context.out << "wrote " << signaturePath << " (key id " << signing::KeyIdText(key.id) << ")\n";
  // Only --expires can lead here, since --expires-in adds at least one day. The signature stays
  // written and the status is still kExitOk.
  if (terms->hasExpiry && terms->expires <= now) {
    context.err << "tarvelo-cli sign: warning: " << signaturePath << " has expired already (on "
                << UtcTimeText(terms->expires) << "): every client will refuse it\n";
  }
  return kExitOk;
}

}  // namespace tarvelo::cli
