// update --adopt: a folder an installer laid down, recorded as holding a list's release
// without a file of it changing, so that the next update removes what that release had
// and the next one no longer has.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "cli/cli.h"
#include "tests/cli_run.h"
#include "tests/cli_update_releases.h"
#include "tests/test_files.h"
#include "update/state_folder.h"

namespace tarvelo {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::ReadBytes;
using testing::RunTool;

// Every file below a folder but the state folder: its bytes and its time of last write.
using FolderContents = std::map<std::string, std::pair<std::string, fs::file_time_type>>;

// Each test starts with a copy of the v2 release that has no record of any list, as an installer
// would leave it. newList is the list that matches this copy and oldList that of the other
// release.
class AdoptTest : public testing::TwoReleases {
 protected:
  // The base class has to run first, as it makes the v2 folder copied here. The copy's list.json
  // is removed because it is not one of the installed files.
  void SetUp() override {
    TwoReleases::SetUp();
    installed = temp.Path("installed");
    fs::copy(temp.path() / "v2", temp.path() / "installed", fs::copy_options::recursive);
    fs::remove(temp.path() / "installed/list.json");
  }

  // Compared before and after a run to show that no file was touched. The time of last write is
  // kept beside the bytes, so a file rewritten with the same content shows too. Folders get no
  // entry of their own.
  FolderContents Contents() const {
    FolderContents contents;
    const fs::path root = testing::PathFromUtf8(installed);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
      if (it->path().filename() == std::string(kStateFolderName)) {
        // Adoption writes its record in this folder, so its files would make the comparison fail.
        // The call acts on the iterator's next step and must come before it.
        it.disable_recursion_pending();
      } else if (it->is_regular_file()) {
        contents[fs::relative(it->path(), root).generic_string()] = {ReadBytes(it->path().string()),
                                                                     it->last_write_time()};
      }
    }
    return contents;
  }

  CliRun Adopt(const std::string& list, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"update", installed, "--adopt", "--list", list};
    args.insert(args.end(), more.begin(), more.end());
    return RunTool(args);
  }

  std::string installed;
};

TEST_F(AdoptTest, RecordsAMatchingFolderWithoutChangingAFile) {
  // A file the list does not name. It does not stop the adoption and is not among the 7 files
  // counted.
  temp.Write("installed/settings.ini", "the user's own");
  const FolderContents before = Contents();
  CliRun run = Adopt(newList);
  ASSERT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(run.out, "adopted 7 files as the list's release\n");
  EXPECT_EQ(Contents(), before);
  EXPECT_EQ(ReadBytes(StateFolderOf(installed).AppliedList()), ReadBytes(newList));
  // Adopting the same list a second time is accepted and has the same outcome.
  run = Adopt(newList, {"--json"});
  ASSERT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(nlohmann::json::parse(run.out)["outcome"], "adopted");

  // What the adopted release had and the next does not now goes, and only that.
  run = RunTool({"update", installed, "--list", oldList});
  ASSERT_EQ(run.status, cli::kExitOk) << run.err;
  // Fails because settings.ini is still there as an extra file; had the update removed it, this
  // would succeed. Once it is deleted below, the same command succeeds, so nothing else was left
  // over or wrong.
  EXPECT_EQ(RunTool({"verify", oldList, "--root", installed, "--extra", "--quiet"}).status, cli::kExitFailure);
  fs::remove(temp.path() / "installed/settings.ini");
  EXPECT_EQ(RunTool({"verify", oldList, "--root", installed, "--extra", "--quiet"}).status, cli::kExitOk);
}

TEST_F(AdoptTest, AFolderThatDiffersIsNamedAndLeftAsItWas) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string message;
  };
  // The first case keeps the size, since "alpha3" is as long as the text it replaces, so only the
  // digest can tell them apart. The changes are lambdas because the loop lays the folder down anew
  // before it applies one.
  const Case cases[] = {
      {"another content of the same size", [&] { temp.Write("installed/a.txt", "alpha3"); },
       temp.Path("installed/a.txt") + " does not have the list's size and digest"},
      {"another size", [&] { temp.Write("installed/sub/b.txt", "bravo!"); },
       temp.Path("installed/sub/b.txt") + " does not have the list's size and digest"},
      {"a file missing", [&] { fs::remove(temp.path() / "installed/new/c.txt"); },
       temp.Path("installed/new/c.txt") + " is missing"},
      {"a folder where a file belongs",
       [&] {
         fs::remove(temp.path() / "installed/empty.txt");
         fs::create_directory(temp.path() / "installed/empty.txt");
       },
       temp.Path("installed/empty.txt") + " is not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the change of the case before along with any record in the state folder, so each
    // case is judged alone.
    fs::remove_all(temp.path() / "installed");
    fs::copy(temp.path() / "v2", temp.path() / "installed", fs::copy_options::recursive);
    fs::remove(temp.path() / "installed/list.json");
    c.change();
    // Taken after the change, as it is the altered folder that must stay as it is.
    const FolderContents before = Contents();
    CliRun run = Adopt(newList);
    EXPECT_EQ(run.status, cli::kExitFailure);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message + "; the folder is not the list's release, nothing was recorded or changed"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Contents(), before);
    EXPECT_FALSE(PathExists(StateFolderOf(installed).AppliedList()));
  }
}

#ifdef TARVELO_SIGNING
// An adoption is held to the signature and the floor as an update is.
TEST_F(AdoptTest, TheSignatureAndTheFloorAsForAnUpdate) {
  const std::string key = temp.Path("release.key");
  ASSERT_EQ(RunTool({"keygen", key, "--no-password"}).status, cli::kExitOk);
  ASSERT_EQ(RunTool({"sign", newList, "--key", key, "--list-version", "2"}).status, cli::kExitOk);
  CliRun run = Adopt(newList, {"--pub", key + ".pub"});
  ASSERT_EQ(run.status, cli::kExitOk) << run.err;
  const StateFolder state = StateFolderOf(installed);
  EXPECT_EQ(ReadBytes(state.AppliedSignature()), ReadBytes(newList + ".minisig"));
  // The floor is the version signed into the adopted list, here 2, and "signed" records that later
  // lists need a signature.
  EXPECT_EQ(ReadBytes(state.Trust()), "tarvelo trust 1\nsigned\nfloor 2\n");

  // The very list just adopted, but without --pub: it is refused as a usage error even though the
  // folder matches it.
  run = Adopt(newList);
  EXPECT_EQ(run.status, cli::kExitUsage);
  EXPECT_NE(run.err.find("applied a signed list before"), std::string::npos) << run.err;
  // v1's files are not in the folder, but the version is refused first.
  ASSERT_EQ(RunTool({"sign", oldList, "--key", key, "--list-version", "1"}).status, cli::kExitOk);
  run = Adopt(oldList, {"--pub", key + ".pub"});
  // A folder that does not match would end with kExitFailure, so this status shows which check
  // came first.
  EXPECT_EQ(run.status, cli::kExitUsage);
  EXPECT_NE(run.err.find("is version 1, below version 2 applied before"), std::string::npos) << run.err;
  // The refused runs leave the earlier record in place.
  EXPECT_EQ(ReadBytes(state.AppliedList()), ReadBytes(newList));
}
#endif

}  // namespace
}  // namespace tarvelo
