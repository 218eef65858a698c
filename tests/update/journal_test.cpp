#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_system.h"
#include "update/journal.h"

namespace tarvelo {
namespace {

const std::string kStateFile = std::string(".tarvelo") + kPathSeparator + "applied-list";
const Journal kJournal = {"0123456789abcdef",
                          {
                              {StepKind::Remove, "old name with spaces.txt", "", "b0", "", 0},
                              {StepKind::RemoveFolder, "plugins", "", "", "", 0},
                              {StepKind::MakeFolder, "bin", "", "", "", 0},
                              {StepKind::Replace, "bin/app.exe", "0", "b1", "9A16F5A5DF99FB8BAAB9E1981D9104DE", 5},
                              {StepKind::Replace, kStateFile, "applied-list", "b2",
                               "03B2F930D94F24E86DBD39411D443B85", 0},
                          }};

TEST(UpdateJournal, ReadsBackWhatItWrote) {
  EXPECT_EQ(DecodeJournal(EncodeJournal(kJournal)), kJournal);
  const Journal empty{"r1", {}};
  EXPECT_EQ(DecodeJournal(EncodeJournal(empty)), empty);
}

// A journal of the first format, which a run of an earlier version may have left: its
// work folders had no run name.
TEST(UpdateJournal, ReadsTheFirstFormat) {
  const Journal journal{"", {{StepKind::Replace, "a", "0", "b0", "D", 1}, {StepKind::Remove, "b", "", "b1", "", 0}}};
  EXPECT_EQ(DecodeJournal("tarvelo update journal 1\nreplace\ta\t0\tb0\tD\t1\nremove\tb\tb1\nend\n"), journal);
}

// The journal lies in the folder its updater works on: anyone who can write the folder can
// write it, so a name in it is held to what a published list may name.
TEST(UpdateJournal, RefusesANameOutsideTheFolderOrItsWorkFolders) {
  const std::string head = "tarvelo update journal 2\nrun\tr1\n";
  const struct {
    const char* what;
    std::string step;
  } cases[] = {
      {"a target above the folder", "remove\t../victim.txt\tb0"},
      {"a Windows target above the folder", "replace\t..\\victim.txt\t0\tb0\tD\t1"},
      {"an absolute target", "remove\t/etc/passwd\tb0"},
      {"a drive letter", "rmdir\tC:\\Windows"},
      {"a file of the state folder not a switch's", "remove\t.tarvelo/lock\tb0"},
      {"a state file made a folder", "mkdir\t" + kStateFile},
      {"a staged name with a folder", "replace\ta\t../../x\tb0\tD\t1"},
      {"a backup name with a folder", "remove\ta\tsub/b0"},
      {"a backup name of dots", "remove\ta\t.."},
  };
  for (const auto& c : cases) EXPECT_FALSE(DecodeJournal(head + c.step + "\nend\n")) << c.what;
  EXPECT_FALSE(DecodeJournal("tarvelo update journal 2\nrun\t../x\nend\n")) << "a run name with a folder";
  EXPECT_TRUE(DecodeJournal(head + "remove\tsub/a b.txt\tb0\nend\n"));
}

// A journal is only ever taken whole: a cut or an edit makes it unreadable, never a
// shorter list of steps.
TEST(UpdateJournal, RefusesAnythingButAWholeJournal) {
  const std::string whole = EncodeJournal(kJournal);
  for (size_t length = 0; length < whole.size(); ++length) {
    EXPECT_FALSE(DecodeJournal(whole.substr(0, length))) << length;
  }
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"another first line", "tarvelo update journal 3\nend\n"},
      {"no run line", "tarvelo update journal 2\nend\n"},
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
