#include "cli/update_reasons.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <cerrno>
#endif

#include "common/system_error.h"
#include "update/durable_files.h"

namespace tarvelo {
namespace {

struct ChangeCase {
  int code;
  bool exists;  // the failed path is still there
  std::vector<std::string> holders;
  std::string text;  // what follows "cannot replace PATH"
  std::string reason;
};

// Each way the system refuses a change, the words after the path and the code --json gives.
TEST(UpdateReasons, AFailedChangeSaysTheSystemsReasonAndAsksForAHolderOnlyWhenTheFileIsInUse) {
  const std::string question = " (is a program using it?)";
  const ChangeCase cases[] = {
#ifdef _WIN32
      {112, true, {}, ": " + SystemErrorText(112), "no-space"},  // ERROR_DISK_FULL
      {39, false, {}, ": " + SystemErrorText(39), "no-space"},   // ERROR_HANDLE_DISK_FULL
      {32, true, {}, ": " + SystemErrorText(32) + question, "in-use"},  // ERROR_SHARING_VIOLATION
      {33, true, {"App (process 4242)"}, ": it is in use by App (process 4242)", "in-use"},  // ERROR_LOCK_VIOLATION
      // A running program's file, or one a scanner holds, refuses its rename so.
      {5, true, {}, ": " + SystemErrorText(5) + question, "in-use"},  // ERROR_ACCESS_DENIED
      {5, false, {}, ": " + SystemErrorText(5), "permission-denied"},
      {19, true, {}, ": " + SystemErrorText(19), "permission-denied"},  // ERROR_WRITE_PROTECT
      {2, false, {}, ": " + SystemErrorText(2), "write-failed"},  // ERROR_FILE_NOT_FOUND
#else
      {ENOSPC, true, {}, ": " + SystemErrorText(ENOSPC), "no-space"},
      {EDQUOT, false, {}, ": " + SystemErrorText(EDQUOT), "no-space"},
      {EACCES, true, {}, ": " + SystemErrorText(EACCES), "permission-denied"},
      {EPERM, true, {}, ": " + SystemErrorText(EPERM), "permission-denied"},
      {EROFS, true, {}, ": " + SystemErrorText(EROFS), "permission-denied"},
      {EBUSY, true, {}, ": " + SystemErrorText(EBUSY) + question, "in-use"},
      {ETXTBSY, true, {"app (process 7)", "x (process 8)"}, ": it is in use by app (process 7), x (process 8)",
       "in-use"},
      {EIO, true, {}, ": " + SystemErrorText(EIO), "write-failed"},
      // Holders the system named are not the reason for a full disk.
      {ENOSPC, true, {"app (process 7)"}, ": " + SystemErrorText(ENOSPC), "no-space"},
#endif
      {kLinkOnTheWay, true, {}, ": a folder on its way is a link, which an update never writes through", "link"},
      // Without the system's code the likely cause stays a question.
      {0, true, {}, question, "write-failed"},
      {0, true, {"App (process 1)"}, ": it is in use by App (process 1)", "write-failed"},
  };
  for (const ChangeCase& c : cases) {
    EXPECT_EQ(cli::ChangeFailureReason(c.code, c.exists, c.holders), c.text) << c.code << ' ' << c.exists;
    EXPECT_EQ(cli::ReasonCode(cli::ReasonOfChange(c.code, c.exists)), c.reason) << c.code << ' ' << c.exists;
  }
}

TEST(UpdateReasons, TheUpdatersOwnFilesAreNamedByWhatTheyAre) {
  const StateFolder state = StateFolderOf("app");
  const std::pair<std::string, std::string> cases[] = {
      {state.Journal(), "the journal " + state.Journal()},
      {state.AppliedList(), "the applied list " + state.AppliedList()},
      {state.AppliedSignature(), "the applied list's signature " + state.AppliedSignature()},
      {state.Trust(), "the trust file " + state.Trust()},
      {state.Staging(), "the staging folder " + state.Staging()},
      {state.path, "the state folder " + state.path},
      {state.root, state.root},
      {state.Journal() + "x", state.Journal() + "x"},
  };
  for (const auto& [path, text] : cases) EXPECT_EQ(cli::StatePathText(state, path), text);
}

// The codes are what scripts compare: each reason has its own, in the enum's order.
TEST(UpdateReasons, EveryReasonHasACodeOfItsOwn) {
  std::set<std::string_view> codes;
  for (size_t i = 0; i < cli::UpdateReasons().size(); ++i) {
    const cli::UpdateReasonInfo& info = cli::UpdateReasons()[i];
    EXPECT_EQ(static_cast<size_t>(info.reason), i) << info.code;
    EXPECT_TRUE(codes.insert(info.code).second) << info.code;
    EXPECT_EQ(info.code.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string_view::npos) << info.code;
    EXPECT_FALSE(info.meaning.empty()) << info.code;
  }
  EXPECT_EQ(cli::UpdateReasons().size(), static_cast<size_t>(cli::UpdateReason::NotTheRelease) + 1);
}

}  // namespace
}  // namespace tarvelo
