/*
 * Tests the version and expiry a signed list can carry, from reading them to enforcing them.
 * ReadListTerms takes them from a signature's trusted comment, CheckListTerms weighs them against
 * a time and a minimum version, and the UTC functions convert times to and from text. The fixture
 * then drives the command line: SetUp makes the keys, Sign puts a signature beside the list, and
 * Verify judges it, so Sign or minisign has to run first. A refused list exits with 1, a usage
 * error with 2.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/utc_time.h"
#include "signing/list_terms.h"
#include "tests/cli_run.h"
#include "tests/test_files.h"
#ifndef _WIN32
#include "tests/minisign_tool.h"
#endif

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::RunTool;

// 2027-01-01T00:00:00Z
constexpr int64_t kNewYear2027 = 1798761600;

TEST(ListTermsTest, TheTrustedCommentIsReadOneWayOnly) {
  struct Case {
    const char* comment;
    bool readable;
    bool hasVersion;
    uint64_t version;
    bool hasExpiry;
    int64_t expires;
  };
  // Fields are separated by tabs, and text that is neither a version nor an expiry is passed over,
  // as "release 1.5.0" shows. A version fills an unsigned 64-bit number, so 18446744073709551616,
  // one past the largest, is refused instead of wrapping to 0. An expiry is signed, which puts its
  // limit one below 9223372036854775808.
  const Case cases[] = {
      {"timestamp:1\tfile:a.xml\thashed", true, false, 0, false, 0},
      {"timestamp:1\tfile:a.xml\thashed\tversion:42\texpires:1798761600", true, true, 42, true, kNewYear2027},
      {"version:18446744073709551615", true, true, UINT64_MAX, false, 0},
      {"version:007", true, true, 7, false, 0},
      {"release 1.5.0", true, false, 0, false, 0},
      // A version or an expiry that cannot be read, or a field given twice, could be read two ways.
      {"version:1.2\texpires:5", false, false, 0, false, 0},
      {"version:18446744073709551616", false, false, 0, false, 0},
      {"version:", false, false, 0, false, 0},
      {"version:abc", false, false, 0, false, 0},
      {"version:7 ", false, false, 0, false, 0},
      {"version: 7", false, false, 0, false, 0},
      {"version:+7", false, false, 0, false, 0},
      {"version:-1\texpires:5", false, false, 0, false, 0},
      {"expires:soon", false, false, 0, false, 0},
      {"expires:-5", false, false, 0, false, 0},
      {"expires:", false, false, 0, false, 0},
      {"expires:9223372036854775808", false, false, 0, false, 0},
      {"expires:5\texpires:6", false, false, 0, false, 0},
      {"version:1\tfile:x\tversion:2", false, false, 0, false, 0},
  };
  for (const Case& c : cases) {
    signing::ListTerms terms;
    ASSERT_EQ(signing::ReadListTerms(c.comment, terms), c.readable) << c.comment;
    // After a refusal the contents of terms are not pinned, so callers should go by the return
    // value.
    if (!c.readable) continue;
    EXPECT_EQ(terms.hasVersion, c.hasVersion) << c.comment;
    EXPECT_EQ(terms.version, c.version) << c.comment;
    EXPECT_EQ(terms.hasExpiry, c.hasExpiry) << c.comment;
    EXPECT_EQ(terms.expires, c.expires) << c.comment;
  }
}

TEST(ListTermsTest, ExpiredFromTheSecondItNamesAndBelowTheMinimumIsRefused) {
  signing::ListTerms terms;
  terms.hasExpiry = true;
  terms.expires = 1000;
  terms.hasVersion = true;
  terms.version = 7;
  // The minimum is inclusive and the expiry exclusive: version 7 meets a minimum of 7, and second
  // 999 is the last one before an expiry of 1000.
  EXPECT_EQ(signing::CheckListTerms(terms, 999, 7), signing::TermsCheck::Current);
  EXPECT_EQ(signing::CheckListTerms(terms, 1000, 0), signing::TermsCheck::Expired);
  EXPECT_EQ(signing::CheckListTerms(terms, 999, 8), signing::TermsCheck::BelowMinimum);
  // A list without terms does not expire, even at second 2^40, and a minimum of 0 asks for
  // nothing. A minimum of 1 already needs a version, so the next check refuses the same empty
  // terms.
  EXPECT_EQ(signing::CheckListTerms(signing::ListTerms{}, 1LL << 40, 0), signing::TermsCheck::Current);
  EXPECT_EQ(signing::CheckListTerms(signing::ListTerms{}, 0, 1), signing::TermsCheck::BelowMinimum);
}

TEST(UtcTimeTest, DatesTimesAndSecondsBothWays) {
  EXPECT_EQ(cli::ParseUtcTime("2027-01-01"), kNewYear2027);
  EXPECT_EQ(cli::ParseUtcTime("2027-01-01T12:30:05Z"), kNewYear2027 + 12 * 3600 + 30 * 60 + 5);
  EXPECT_EQ(cli::ParseUtcTime("1798761600"), kNewYear2027);
  // 2024 is a leap year and has this day; 2027-02-29 is among the refused texts below.
  EXPECT_EQ(cli::ParseUtcTime("2024-02-29"), 1709164800);
  EXPECT_EQ(cli::ParseUtcTime("1970-01-01"), 0);
  // A time of day needs both the 'T' and the closing 'Z', fields keep their full width, hour 24 is
  // not taken for the next midnight, and times before 1970 are refused.
  for (const char* bad : {"2027-02-29", "2027-13-01", "2027-1-1", "27-01-01", "2027-01-01T24:00:00Z",
                          "2027-01-01T12:00:00", "2027-01-01 12:00:00Z", "1969-12-31", "", "12a", "-5"}) {
    EXPECT_FALSE(cli::ParseUtcTime(bad)) << bad;
  }
  EXPECT_EQ(cli::UtcTimeText(kNewYear2027), "2027-01-01");
  // Midnight is shown as the bare date. One second earlier the time has to be written out, or the
  // text would name the wrong moment.
  EXPECT_EQ(cli::UtcTimeText(kNewYear2027 - 1), "2026-12-31 23:59:59 UTC");
  EXPECT_EQ(cli::UtcTimeText(0), "1970-01-01");
}

class SigningTermsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list = temp.Write("UpdateList.xml", "<list/>\n");
    for (const char* name : {"a.key", "b.key", "c.key"}) {
      // Without a password the key can be used with no prompt. The public half lands beside it
      // under the same name plus ".pub", which is where the tests look for it.
      ASSERT_EQ(RunTool({"keygen", temp.Path(name), "--no-password"}).status, cli::kExitOk);
    }
  }

  CliRun Sign(std::vector<std::string> options) {
    // Signing is done with a.key in each call; b.key and c.key exist to supply public keys that do
    // not match.
    std::vector<std::string> args = {"sign", list, "--key", temp.Path("a.key")};
    args.insert(args.end(), options.begin(), options.end());
    return RunTool(args);
  }

  CliRun Verify(std::vector<std::string> options) {
    std::vector<std::string> args = {"verify-signature", list};
    args.insert(args.end(), options.begin(), options.end());
    return RunTool(args);
  }

  testing::TempFolder temp;
  std::string list;
};

TEST_F(SigningTermsTest, VersionAndExpiryAreSignedShownAndEnforced) {
  CliRun run = Sign({"--list-version", "7", "--expires", "2027-01-01"});
  ASSERT_EQ(run.status, cli::kExitOk) << run.err;
  std::string pub = temp.Path("a.key.pub");

  // The --at option stands in for the clock, so the result does not depend on the day the test
  // runs. This is the last second before the expiry, with a minimum equal to the version.
  run = Verify({"--pub", pub, "--at", "2026-12-31T23:59:59Z", "--min-version", "7"});
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  // Only the end of the output is compared. It holds the signed comment's raw fields, then the
  // same terms in readable form, with 1798761600 turned into 2027-01-01.
  EXPECT_TRUE(run.out.ends_with("\thashed\tversion:7\texpires:1798761600\nversion: 7\nexpires: 2027-01-01\n"))
      << run.out;

  struct Refusal {
    std::vector<std::string> options;
    std::string message;
  };
  // The first case is the very second of the expiry. The last one lies before it, so the version
  // alone causes that refusal.
  const Refusal refusals[] = {
      {{"--at", "2027-01-01"}, "expired on 2027-01-01"},
      {{"--at", "2030-06-01T08:00:00Z"}, "expired on 2027-01-01"},
      {{"--at", "2026-06-01", "--min-version", "8"}, "is version 7, below the minimum 8"},
  };
  for (const Refusal& r : refusals) {
    std::vector<std::string> options = {"--pub", pub};
    options.insert(options.end(), r.options.begin(), r.options.end());
    run = Verify(options);
    EXPECT_EQ(run.status, 1) << r.message;
    EXPECT_EQ(run.err, "tarvelo-cli verify-signature: " + list + " " + r.message + "\n");
    // A refusal leaves standard output empty, so a script reading it gets no terms from a refused
    // list.
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(SigningTermsTest, ExpiresInCountsWholeDaysFromNow) {
  // The signing second is not known exactly, only that it lies between these two readings. One
  // second short of 30 days (2592000 seconds) after the earlier reading must still pass, and 30
  // days after the later one must fail, however long signing took.
  int64_t before = static_cast<int64_t>(std::time(nullptr));
  ASSERT_EQ(Sign({"--expires-in", "30"}).status, cli::kExitOk);
  int64_t after = static_cast<int64_t>(std::time(nullptr));
  std::string pub = temp.Path("a.key.pub");
  EXPECT_EQ(Verify({"--pub", pub, "--at", std::to_string(before + 30 * 86400 - 1)}).status, cli::kExitOk);
  EXPECT_EQ(Verify({"--pub", pub, "--at", std::to_string(after + 30 * 86400)}).status, 1);
  // Without a version, a minimum refuses the list; without the options it is as before.
  CliRun run = Verify({"--pub", pub, "--min-version", "1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tarvelo-cli verify-signature: " + list + " has no version, below the minimum 1\n");
  // With no --at the real clock decides, and the expiry is still 30 days away.
  EXPECT_EQ(Verify({"--pub", pub}).status, cli::kExitOk);
}

TEST_F(SigningTermsTest, AnyOfSeveralKeysWillDo) {
  ASSERT_EQ(Sign({}).status, cli::kExitOk);
  std::string a = temp.Path("a.key.pub"), b = temp.Path("b.key.pub"), c = temp.Path("c.key.pub");
  // The matching key comes second, so a mismatch with the first must not end the search.
  CliRun run = Verify({"--pub", b, "--pub", a});
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  run = Verify({"--pub", b, "--pub", c});
  EXPECT_EQ(run.status, 1);
  // Key ids differ from run to run, so the message is checked in fragments around them. The keys
  // tried are listed in the order given, b before c.
  EXPECT_NE(run.err.find(" was made with key "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(", not with any of the keys given ("), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" of " + b + ", "), std::string::npos) << run.err;
  EXPECT_TRUE(run.err.ends_with(" of " + c + ")\n")) << run.err;
}

#ifndef _WIN32
using testing::RunMinisign;

// minisign is a POSIX program here; the Windows CLI meets it in make_signed_lists.sh.
TEST_F(SigningTermsTest, MinisignShowsTheTermsAndCarriesThemInItsOwnComment) {
  ASSERT_EQ(Sign({"--list-version", "7", "--expires", "2027-01-01"}).status, cli::kExitOk);
  std::string shown;
  EXPECT_EQ(RunMinisign({"-V", "-p", temp.Path("a.key.pub"), "-m", list}, "", &shown), 0);
  EXPECT_NE(shown.find("\tfile:UpdateList.xml\thashed\tversion:7\texpires:1798761600\n"), std::string::npos) << shown;


  std::string pub = temp.Path("m.pub"), key = temp.Path("m.key");
  ASSERT_EQ(RunMinisign({"-G", "-W", "-p", pub, "-s", key}), 0);
  // This replaces the signature made with a.key above, so the checks that follow need minisign's
  // own public key. The leading "release" field is not a term and must not make the comment
  // unreadable.
  ASSERT_EQ(RunMinisign({"-S", "-s", key, "-m", list, "-t", "release\tversion:12\texpires:1798761600"}), 0);
  CliRun run = Verify({"--pub", pub, "--at", "2026-01-01", "--min-version", "12"});
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_TRUE(run.out.ends_with("version: 12\nexpires: 2027-01-01\n")) << run.out;
  EXPECT_EQ(Verify({"--pub", pub, "--at", "2027-01-01"}).status, 1);
  // The time is set before the expiry so that only the minimum of 13 against version 12 can refuse
  // the list.
  EXPECT_EQ(Verify({"--pub", pub, "--min-version", "13", "--at", "2026-01-01"}).status, 1);
}
#endif

TEST_F(SigningTermsTest, AnExpiryInThePastSignsWithAWarning) {
  CliRun run = Sign({"--expires", "2001-01-01"});
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_NE(run.err.find("warning: " + list + ".minisig has expired already (on 2001-01-01)"), std::string::npos)
      << run.err;
  // The warning does not stop signing, but the signature is refused from the start when checked
  // against the real clock.
  EXPECT_EQ(Verify({"--pub", temp.Path("a.key.pub")}).status, 1);
}

TEST_F(SigningTermsTest, WrongValuesAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string key = temp.Path("a.key"), pub = temp.Path("a.key.pub");
  const Case cases[] = {
      {{"sign", list, "--key", key, "--list-version", "-1"}, "--list-version takes a whole number from 0, not -1"},
      {{"sign", list, "--key", key, "--list-version", "7x"}, "--list-version takes a whole number from 0, not 7x"},
      {{"sign", list, "--key", key, "--expires-in", "0"}, "--expires-in takes a number of days from 1 to 1000000"},
      {{"sign", list, "--key", key, "--expires", "2027-02-30"}, "--expires takes a date, YYYY-MM-DD"},
      {{"sign", list, "--key", key, "--expires", "2027-01-01", "--expires-in", "3"},
       "--expires-in and --expires both say when the list expires: give one"},
      {{"verify-signature", list, "--pub", pub, "--min-version", "x"}, "--min-version takes a whole number from 0"},
      {{"verify-signature", list, "--pub", pub, "--at", "tomorrow"}, "--at takes a time"},
  };
  for (const Case& c : cases) {
    CliRun run = RunTool(c.args);
    // Status 2 keeps a mistyped option apart from a list that was checked and refused, which gives
    // 1.
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // SetUp signs nothing, so a signature found here would have been written by one of the rejected
  // sign commands.
  EXPECT_FALSE(std::filesystem::exists(list + ".minisig"));
}

}  // namespace
}  // namespace tarvelo
