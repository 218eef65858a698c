#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/journal.h"

namespace tarvelo {
namespace {

const std::vector<SwitchStep> kSteps = {
    {StepKind::Replace, "bin/app.exe", "0", "b0", "9A16F5A5DF99FB8BAAB9E1981D9104DE", 5},
    {StepKind::Remove, "old name with spaces.txt", "", "b1", "", 0},
    {StepKind::Replace, ".tarvelo/applied-list", "applied-list", "b2", "03B2F930D94F24E86DBD39411D443B85", 0},
};

TEST(UpdateJournal, ReadsBackWhatItWrote) {
  EXPECT_EQ(DecodeJournal(EncodeJournal(kSteps)), kSteps);
  EXPECT_EQ(DecodeJournal(EncodeJournal({})), std::vector<SwitchStep>{});
}

// A journal is only ever taken whole: a cut or an edit makes it unreadable, never a
// shorter list of steps.
TEST(UpdateJournal, RefusesAnythingButAWholeJournal) {
  const std::string whole = EncodeJournal(kSteps);
  for (size_t length = 0; length < whole.size(); ++length) {
    EXPECT_FALSE(DecodeJournal(whole.substr(0, length))) << length;
  }
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"another first line", "tarvelo update journal 2\nend\n"},
      {"an unknown step", "tarvelo update journal 1\nrename\ta\tb\nend\n"},
      {"a step short of a field", "tarvelo update journal 1\nreplace\ta\t0\tb0\tD\nend\n"},
      {"a negative size", "tarvelo update journal 1\nreplace\ta\t0\tb0\tD\t-1\nend\n"},
      {"a size that is not a number", "tarvelo update journal 1\nreplace\ta\t0\tb0\tD\t5x\nend\n"},
      {"an empty target", "tarvelo update journal 1\nremove\t\tb0\nend\n"},
      {"lines after the end", "tarvelo update journal 1\nend\nremove\ta\tb0\n"},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodeJournal(c.text)) << c.what;
}

}  // namespace
}  // namespace tarvelo
