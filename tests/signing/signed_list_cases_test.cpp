/*
 * Runs the built command-line tool once for each signed list in the shared case table and compares
 * its exit status with the expected one. The lists must already lie in the signed_lists folder
 * beside the test program, so the test stops at once when good.xml is absent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "tests/cli_run.h"
#include "tests/companion/signed_list_cases.h"

namespace tarvelo {
namespace {

// The lists tests/companion/make_signed_lists.sh signed with this build's CLI and with
// minisign, beside this program (its own ctest entry makes them first).
TEST(SignedListCases, VerifySignatureAnswersAsVfVerifyListDoes) {
  const std::string folder = GetExecutableFolder() + "signed_lists/";
  ASSERT_TRUE(std::filesystem::exists(folder + "good.xml")) << folder << " holds no signed lists";
  for (const testing::SignedListCase& c : testing::kSignedListCases) {
    std::vector<std::string> args = {"verify-signature", folder + c.list, "--min-version",
                                     std::to_string(c.minVersion)};
    for (const char* key : c.keys) {
      if (key != nullptr) args.insert(args.end(), {"--pub", folder + key});
    }
    SCOPED_TRACE(std::string(c.list) + " trusting " + c.keys[0] + (c.keys[1] ? std::string(", ") + c.keys[1] : ""));
    testing::CliRun run = testing::RunTool(args);
    EXPECT_EQ(run.status, c.exitStatus) << run.err;
    // The newlines on both sides make the version a whole output line, so version 1 cannot match
    // inside 12.
    if (c.code == VF_LIST_GOOD && c.version != 0) {
      EXPECT_NE(run.out.find("\nversion: " + std::to_string(c.version) + "\n"), std::string::npos) << run.out;
    }
  }
}

}  // namespace
}  // namespace tarvelo
