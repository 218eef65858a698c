// The words for a transfer that failed or was refused: what was refused, and the limit
// it broke, so a user can tell a hostile server from a slow link.
#include <gtest/gtest.h>

#include "cli/update_location.h"

namespace tarvelo {
namespace {

TEST(UpdateLocation, ARefusedTransferSaysWhatWasRefused) {
  HttpLimits limits;
  limits.stallSeconds = 60;
  limits.minBytesPerSecond = 1024;
  struct Case {
    HttpOutcome outcome;
    const char* text;
  };
  const Case cases[] = {
      {{HttpProblem::TooSlow, 200, "", "", ""}, "the server sent less than 1024 bytes a second for 60 seconds"},
      {{HttpProblem::Stalled, 0, "", "", ""}, "the server sent nothing for 60 seconds"},
      {{HttpProblem::InsecureRedirect, 302, "", "https://h/l.json", "http://h/l.json"},
       "https://h/l.json redirected to http://h/l.json, from https to plain http, which is never followed"},
      {{HttpProblem::RedirectNotHttp, 301, "", "http://h/l.json", "file:///etc/passwd"},
       "http://h/l.json redirected to file:///etc/passwd, which is not http or https; not followed"},
  };
  for (const Case& c : cases) EXPECT_EQ(cli::HttpProblemText(c.outcome, limits), c.text);
}

TEST(UpdateLocation, TooLargeNamesWhatItShouldHaveBeen) {
  EXPECT_EQ(cli::TooLargeText(cli::kListRead), "too large to be a list (more than 1 GiB)");
  EXPECT_EQ(cli::TooLargeText(cli::kSignatureRead), "too large to be a signature (more than 64 KiB)");
  EXPECT_EQ(cli::TooLargeText({"list", 1000}), "too large to be a list (more than 1000 bytes)");
}

}  // namespace
}  // namespace tarvelo
