/*
 * Runs the update command against a client folder holding an old release and checks the exit
 * status, the exact text or JSON written, and which release the folder holds afterwards. Several
 * tests step through a table or a count of cases in a single fixture, so a case that changes the
 * client or the new release is followed by a reset before the next one starts. Failures are
 * provoked by editing the list or its base, by planting files in the client, by holding the lock,
 * or by making a chosen read or change fail. The recurring rule is that a run ends with one
 * release whole, or says that it was interrupted.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "common/system_error.h"
#include "tests/cli_run.h"
#include "tests/cli_update_releases.h"
#include "tests/test_files.h"
#include "update/folder_lock.h"
#include "update/state_folder.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::ReadBytes;
using testing::RunTool;

// The paths client, oldList and newList, the temp folder, Holds and the two Reset methods come
// from the base fixture. A test starts with the client at the old release and its applied list in
// place, which is what lets a run move and remove files.
class CliUpdateTest : public testing::TwoReleases {};

TEST_F(CliUpdateTest, BringsTheOldReleaseToTheNewOne) {
  ASSERT_TRUE(Holds(oldList));
  CliRun run = RunTool({"update", client, "--list", newList});
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  // a.txt, big.bin, empty.txt and new\c.txt fetched (6 + 2097159 + 0 + 7 bytes),
  // moved\to.txt copied from mv\from.txt, old.txt and mv\from.txt removed: the old list
  // named them, the new one does not.
  EXPECT_EQ(run.out, "updated 4, moved 1, removed 2, 2097172 bytes downloaded\n");
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(Holds(newList));
  // Only the lock, the cache and the applied list stay behind.
  const StateFolder state = StateFolderOf(client);
  for (const std::string& gone : {state.Journal(), state.Backup(), state.Staging()}) {
    EXPECT_FALSE(PathExists(gone)) << gone;
  }
  EXPECT_EQ(ReadBytes(state.AppliedList()), ReadBytes(newList));

  // The second run shows that the first left nothing to do: the folder and the applied list both
  // match newList, so no counts are printed.
  run = RunTool({"update", client, "--list", newList});
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(run.out, "up to date\n");
}

// The applied list already holds the list's bytes: the run mends the file and keeps the
// list as it was, without holding its bytes for the switch.
TEST_F(CliUpdateTest, AFileDamagedAfterTheUpdateIsMendedUnderTheSameAppliedList) {
  ASSERT_EQ(RunTool({"update", client, "--list", newList}).status, cli::kExitOk);
  // Seven bytes replace the six the new list gives for a.txt, so just this file is fetched again
  // and the count below is 6 bytes.
  temp.Write("client/a.txt", "damaged");
  CliRun run = RunTool({"update", client, "--list", newList});
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(run.out, "updated 1, moved 0, removed 0, 6 bytes downloaded\n");
  EXPECT_TRUE(Holds(newList));
  EXPECT_EQ(ReadBytes(StateFolderOf(client).AppliedList()), ReadBytes(newList));
  EXPECT_EQ(RunTool({"update", client, "--list", newList}).out, "up to date\n");
}

TEST_F(CliUpdateTest, JsonGivesTheSameCounts) {
  CliRun run = RunTool({"update", client, "--list", newList, "--json"});
  // An ASSERT, since parsing the output of a failed run would tell less than its err does.
  ASSERT_EQ(run.status, cli::kExitOk) << run.err;
  nlohmann::json document = nlohmann::json::parse(run.out);
  EXPECT_EQ(document["outcome"], "updated");
  EXPECT_EQ(document["updated"], 4);
  EXPECT_EQ(document["moved"], 1);
  EXPECT_EQ(document["removed"], 2);
  EXPECT_EQ(document["bytes_downloaded"], 2097172);
}

TEST_F(CliUpdateTest, FilesNoListNamedAreNeverTouched) {
  temp.Write("client/user.cfg", "the user's own");
  // This one lies in a folder that the new release fills too (new\c.txt), so writing a release
  // file must leave its neighbours alone.
  temp.Write("client/new/notes.txt", "also the user's");
  ASSERT_EQ(RunTool({"update", client, "--list", newList}).status, cli::kExitOk);
  EXPECT_EQ(ReadBytes(temp.Path("client/user.cfg")), "the user's own");
  EXPECT_EQ(ReadBytes(temp.Path("client/new/notes.txt")), "also the user's");
}

// Without the list applied before, the updater knows of no file it may remove, nor of one
// to move: moved\to.txt is fetched too (14 bytes more).
TEST_F(CliUpdateTest, WithoutAnAppliedListNothingIsRemoved) {
  // The counts follow from the first test's: 4 updated and 1 moved become 5 updated, and 2097172 +
  // 14 bytes make 2097186. old.txt stays, because no list says that it came from a release.
  std::filesystem::remove(testing::PathFromUtf8(StateFolderOf(client).AppliedList()));
  CliRun run = RunTool({"update", client, "--list", newList});
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(run.out, "updated 5, moved 0, removed 0, 2097186 bytes downloaded\n");
  EXPECT_EQ(ReadBytes(temp.Path("client/old.txt")), "old");
}

TEST_F(CliUpdateTest, BaseCanLieApartFromTheList) {
  // Without --from the files are sought beside the list, as the other tests rely on. This copy has
  // no release files next to it, so the run can succeed only by using the folder given.
  const std::string list = temp.Path("elsewhere.json");
  std::filesystem::copy_file(testing::PathFromUtf8(newList), testing::PathFromUtf8(list));
  CliRun run = RunTool({"update", client, "--list", list, "--from", temp.Path("v2")});
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_TRUE(Holds(newList));
}

TEST_F(CliUpdateTest, ASecondUpdaterIsTurnedAwayAtOnce) {
  // Held until the test ends, so the run meets a lock that will not come free. It must return with
  // a refusal instead of waiting for it.
  FolderLock held;
  ASSERT_EQ(held.Take(StateFolderOf(client).Lock()), LockResult::Taken);
  CliRun run = RunTool({"update", client, "--list", newList});
  EXPECT_EQ(run.status, cli::kExitUsage);
  EXPECT_NE(run.err.find("another update of " + client + " is running"), std::string::npos) << run.err;
  EXPECT_TRUE(Holds(oldList));
}

// Each list or base that must be turned away whole, the folder left as the old release.
TEST_F(CliUpdateTest, HostileListsAndFilesChangeNothing) {
  struct Case {
    const char* what;
    // Receives the list's "data" array. A nullptr in the table makes an empty function, which is
    // why both edits are tested before they are called.
    std::function<void(nlohmann::json& rows)> editList;
    // Changes the files while the list stays right. "ALPHA2" has the six bytes the list gives for
    // a.txt, so its size passes and the digest alone betrays it; the longer text is caught by its
    // size.
    std::function<void()> editBase;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"a name that climbs out", [](nlohmann::json& rows) { rows[0]["file_name"] = "..\\x"; }, nullptr,
       cli::kExitUsage, "not a safe name"},
      {"a drive letter", [](nlohmann::json& rows) { rows[0]["file_name"] = "C:\\x"; }, nullptr, cli::kExitUsage,
       "not a safe name"},
      {"two rows, one Windows file",
       [](nlohmann::json& rows) {
         // The copy differs from row 0 in letter case alone: a.txt and A.TXT are two names in the
         // list but one file on a Windows client.
         rows.push_back(rows[0]);
         rows.back()["file_name"] = "A.TXT";
       },
       nullptr, cli::kExitUsage, "one file on Windows"},
      {"the state folder", [](nlohmann::json& rows) { rows[0]["file_name"] = ".TARVELO\\journal"; }, nullptr,
       cli::kExitUsage, "state folder"},
      {"no digest", [](nlohmann::json& rows) { rows[0]["md5"] = ""; }, nullptr, cli::kExitUsage, "no digest"},
      {"a wrong digest in the base", nullptr, [this] { temp.Write("v2/a.txt", "ALPHA2"); }, cli::kExitFailure,
       "does not have the list's size and digest"},
      {"a file bigger than its row", nullptr, [this] { temp.Write("v2/a.txt", "alpha2 and then some"); },
       cli::kExitFailure, "holds more bytes than the list says"},
      {"a file missing from the base", nullptr, [this] { std::filesystem::remove(temp.path() / "v2/new/c.txt"); },
       cli::kExitFailure, "cannot read"},
  };
  // Read before the loop, because each case writes its own list over the file newList names.
  const std::string pristine = ReadBytes(newList);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nlohmann::json document = nlohmann::json::parse(pristine);
    if (c.editList) c.editList(document["data"]);
    temp.Write("v2/list.json", document.dump());
    if (c.editBase) c.editBase();
    CliRun run = RunTool({"update", client, "--list", newList});
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing was changed"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    // The client is not reset between cases, so each refusal must leave it fit for the next run as
    // well.
    EXPECT_TRUE(Holds(oldList));
    // Undoes both the edited list and the edited base; otherwise a later case would fail for an
    // earlier case's reason.
    ResetNewRelease();
  }
}

// A file that cannot be read or checked gets one more try, and no third.
TEST_F(CliUpdateTest, AFailedCopyIsTriedOnceMore) {
  for (int failing : {1, 2}) {
    SCOPED_TRACE(std::to_string(failing) + " failing reads");
    // Counts the reads of c.txt across both tries of one run. It is declared outside the fault's
    // scope because the callback holds a reference to it.
    int reads = 0;
    CliRun run{};
    {
      testing::ScopedReadFault fault([&](const std::string& path, int64_t) {
        // The path is tested first, so reads of other files do not count. With failing at 1, read
        // 1 fails and read 2 passes. With failing at 2, reads 1 and 2 fail and a third would pass,
        // so the failed run proves that there was no third.
        return path.ends_with("c.txt") && ++reads <= failing;
      });
      run = RunTool({"update", client, "--list", newList});
    }
    if (failing == 1) {
      EXPECT_EQ(run.status, cli::kExitOk) << run.err;
      EXPECT_TRUE(Holds(newList));
    } else {
      EXPECT_EQ(run.status, cli::kExitFailure);
      EXPECT_NE(run.err.find("cannot read " + temp.Path("v2/new/c.txt")), std::string::npos) << run.err;
      EXPECT_TRUE(Holds(oldList));
    }
    // The first pass leaves the client at the new release, where the second would find nothing to
    // fetch.
    ResetClient();
  }
}

// new\c.txt cannot take its place once a.txt and moved\to.txt have taken theirs: the run
// puts them back and names the file.
TEST_F(CliUpdateTest, AFileThatCannotBeReplacedRollsTheSwitchBack) {
  // Makes new/c.txt a folder with a file in it, which a release file cannot simply replace.
  temp.Write("client/new/c.txt/inside.txt", "a folder where the release has a file");
  CliRun run = RunTool({"update", client, "--list", newList});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_NE(run.err.find("cannot replace " + temp.Path("client/new/c.txt")), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("every file is back as it was"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  // Without --extra, verify looks only at the old list's rows, so the planted folder does not
  // count against the result. For the same reason it would not report a leftover moved\to.txt,
  // which is checked by itself below.
  EXPECT_EQ(RunTool({"verify", oldList, "--root", client, "--quiet"}).status, cli::kExitOk);
  EXPECT_FALSE(PathExists(temp.Path("client/moved/to.txt")));
  EXPECT_EQ(ReadBytes(temp.Path("client/new/c.txt/inside.txt")), "a folder where the release has a file");
  // A journal left here would make the next run treat the switch as unfinished.
  EXPECT_FALSE(PathExists(StateFolderOf(client).Journal()));
}

// The fault seam's variable for one scope.
class ScopedFault {
 public:
  // The value is "change:code", the number of the change to fail and the system error to fail it
  // with. The environment belongs to the whole process, so the scope should cover the one run and
  // no more.
  explicit ScopedFault(const std::string& value) { Set(value.c_str()); }
  ~ScopedFault() { Set(nullptr); }

 private:
  // A null value clears the variable. On Windows an empty value given to _putenv_s removes it,
  // which matches unsetenv. Both setters copy the text, so the caller may pass a temporary string.
  static void Set(const char* value) {
#ifdef _WIN32
    _putenv_s("TARVELO_FAULT_FAIL", value ? value : "");
#else
    value ? setenv("TARVELO_FAULT_FAIL", value, 1) : unsetenv("TARVELO_FAULT_FAIL");
#endif
  }
};

#ifdef _WIN32
constexpr int kNoSpace = 112;  // ERROR_DISK_FULL
#else
constexpr int kNoSpace = ENOSPC;
#endif

// The lines of err that start with prefix.
std::vector<std::string> LinesStartingWith(const std::string& err, const std::string& prefix) {
  std::vector<std::string> lines;
  // For "a\nb" the first pass takes [0, 1) and goes on at 2; the second finds no newline, takes
  // the rest up to 3 and sets start to 4, which ends the loop. Empty text gives no lines.
  for (size_t start = 0; start < err.size();) {
    size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    std::string line = err.substr(start, end - start);
    if (line.starts_with(prefix)) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Whichever change of a run fails, and however the system refuses it, the message says
// the system's reason, the document gives its code, and the folder is one release whole.
TEST_F(CliUpdateTest, EveryFailedChangeGivesTheSystemsReason) {
#ifdef _WIN32
  // ERROR_ACCESS_DENIED (a file in use where the file exists, else a denial) and
  // ERROR_SHARING_VIOLATION.
  const std::pair<int, std::set<std::string>> faults[] = {
      {kNoSpace, {"no-space"}}, {5, {"in-use", "permission-denied"}}, {32, {"in-use"}}};
#else
  // Each code is paired with the reason codes the document may give for it.
  const std::pair<int, std::set<std::string>> faults[] = {
      {kNoSpace, {"no-space"}}, {EACCES, {"permission-denied"}}, {EBUSY, {"in-use"}}};
#endif
  const std::string leftoverNote = "tarvelo-cli update: a work folder that could not be removed was moved aside to ";
  for (const auto& [code, reasons] : faults) {
    // The loop fails change 1, then 2, and so on, and stops after ten silent successes in a row. A
    // failure, or a success that wrote to err, sets clean back to 0, so a tolerated fault midway
    // does not end the search early. The limit of 300 keeps it finite.
    int failed = 0, setAside = 0;
    // Past the run's last change the fault no longer falls: runs succeed and say nothing.
    for (int change = 1, clean = 0; clean < 10 && change < 300; ++change) {
      SCOPED_TRACE("change " + std::to_string(change) + " fails with " + std::to_string(code));
      CliRun run{};
      {
        // For example "3:112" fails the third change with code 112. The fault is gone before the
        // checks and before the repeated run further down.
        ScopedFault fault(std::to_string(change) + ":" + std::to_string(code));
        run = RunTool({"update", client, "--list", newList, "--json"});
      }
      const nlohmann::json document = nlohmann::json::parse(run.out);
      const std::vector<std::string> notes = LinesStartingWith(run.err, leftoverNote);
      // Each folder set aside must be told twice, as a note in err and as a path in the document.
      ASSERT_EQ(notes.size(), document["leftovers"].size()) << run.err;
      for (const auto& leftover : document["leftovers"]) {
        EXPECT_TRUE(PathExists(leftover.get<std::string>())) << leftover;
        EXPECT_NE(run.err.find(leftover.get<std::string>()), std::string::npos) << run.err;
      }
      // Counts runs that set something aside, not folders.
      setAside += notes.empty() ? 0 : 1;
      if (run.status == cli::kExitOk) {
        EXPECT_TRUE(document["reason"].is_null()) << run.out;
        EXPECT_TRUE(Holds(newList));
        clean = run.err.empty() ? clean + 1 : 0;
        // Needed here because continue skips the reset at the end of the loop.
        ResetClient();
        continue;
      }
      clean = 0;
      ++failed;
      EXPECT_EQ(run.status, cli::kExitFailure) << run.err;
      EXPECT_NE(run.err.find(": " + SystemErrorText(code)), std::string::npos) << run.err;
      // The hint about a program using the file may appear only when the reason is in-use.
      if (document["reason"]["code"] != "in-use") {
        EXPECT_EQ(run.err.find("(is a program using it?)"), std::string::npos) << run.err;
      }
      EXPECT_EQ(reasons.count(document["reason"]["code"].get<std::string>()), 1u) << run.out;
      const std::vector<std::string> problems = LinesStartingWith(run.err, "tarvelo-cli update: ");
      ASSERT_FALSE(problems.empty());
      // The notes on leftovers start with the same prefix, so problems may hold several lines. The
      // reason has to be the last of them.
      EXPECT_EQ("tarvelo-cli update: " + document["reason"]["message"].get<std::string>(), problems.back());
      if (document["outcome"] == "interrupted") {
        // Only the journal stayed: the next run finishes the switch.
        EXPECT_NE(run.err.find("cannot remove the journal " + StateFolderOf(client).Journal()), std::string::npos)
            << run.err;
        EXPECT_EQ(RunTool({"update", client, "--list", newList}).status, cli::kExitOk);
        EXPECT_TRUE(Holds(newList));
      } else {
        EXPECT_TRUE(document["outcome"] == "failed" || document["outcome"] == "rolled back") << run.out;
        EXPECT_TRUE(Holds(oldList)) << run.err;
      }
      ResetClient();
    }
    // Guards against an empty pass: if the faults never fell, each run would succeed and the
    // checks above would not be reached.
    EXPECT_GT(failed, 5);
    // The commit's clean-up is among the changes: its folder is set aside, and said so.
    EXPECT_GT(setAside, 0);
  }
}

// The journal and the applied list are named as what they are.
TEST_F(CliUpdateTest, AFailedWriteOfTheUpdatersOwnFilesSaysWhichItIs) {
  const StateFolder state = StateFolderOf(client);
  bool journal = false, appliedList = false;
  // Which change writes which file is not fixed here; the loop tries them in turn until both
  // messages have been seen, and the flags keep what earlier runs showed.
  for (int change = 1; change < 200 && !(journal && appliedList); ++change) {
    CliRun run{};
    {
      ScopedFault fault(std::to_string(change) + ":" + std::to_string(kNoSpace));
      run = RunTool({"update", client, "--list", newList});
    }
    journal = journal || run.err.find("cannot write the journal " + state.Journal() + ": ") != std::string::npos;
    appliedList =
        appliedList || run.err.find("cannot write the applied list " + state.AppliedList() + ": ") != std::string::npos;
    ResetClient();
  }
  EXPECT_TRUE(journal);
  EXPECT_TRUE(appliedList);
}

// Every way a run ends writes the one document, its reason the stderr's words.
TEST_F(CliUpdateTest, JsonTellsEveryOutcomeWithItsReason) {
  const StateFolder state = StateFolderOf(client);
  struct Case {
    const char* what;
    // Sets up the case just before its run; empty when the fixture's own state is enough.
    std::function<void()> arrange;
    std::vector<std::string> args;
    int status;
    const char* outcome;
    const char* code;  // none for success
  };
  // Optional, so that one case can take the lock inside its arrange step and the loop can release
  // it without ending the test.
  std::optional<FolderLock> held;
  const std::string updateArgs[] = {"update", client, "--list", newList, "--json"};
  const std::vector<std::string> update(std::begin(updateArgs), std::end(updateArgs));
  const Case cases[] = {
      {"updated", nullptr, update, cli::kExitOk, "updated", nullptr},
      {"no folder", nullptr, {"update", temp.Path("nowhere"), "--list", newList, "--json"}, cli::kExitUsage, "refused",
       "no-folder"},
      {"a second updater", [&] { held.emplace().Take(state.Lock()); }, update, cli::kExitUsage, "refused", "locked"},
      {"no list", nullptr, {"update", client, "--list", temp.Path("v2/none.json"), "--json"}, cli::kExitUsage,
       "refused", "list-unreadable"},
      {"not a list", [&] { temp.Write("v2/list.json", "{}"); }, update, cli::kExitUsage, "refused", "not-a-list"},
      {"an unsafe name",
       [&] {
         // Edits a fresh parse of the untouched list, so the bad name is the one thing wrong with
         // it.
         nlohmann::json document = nlohmann::json::parse(pristineNewList);
         document["data"][0]["file_name"] = "..\\x";
         temp.Write("v2/list.json", document.dump());
       },
       update, cli::kExitUsage, "refused", "unsafe-name"},
      {"a damaged file in the base", [&] { temp.Write("v2/a.txt", "ALPHA2"); }, update, cli::kExitFailure, "failed",
       "mismatch"},
      {"a file missing from the base", [&] { std::filesystem::remove(temp.path() / "v2/new/c.txt"); }, update,
       cli::kExitFailure, "failed", "unreadable"},
      {"a folder where a file goes", [&] { temp.Write("client/new/c.txt/inside.txt", "x"); }, update, cli::kExitFailure,
       "rolled back", "write-failed"},
      {"a journal that cannot be read", [&] { temp.Write("client/.tarvelo/journal", "not a journal"); }, update,
       cli::kExitFailure, "interrupted", "journal-unreadable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.arrange) c.arrange();
    CliRun run = RunTool(c.args);
    // Released straight after the run; a lock still held would turn the next case's run away too.
    held.reset();
    EXPECT_EQ(run.status, c.status) << run.err;
    // An ordered document keeps the keys as they were written. The plain json type sorts them by
    // name, and the order checked below would be lost.
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(run.out);
    std::vector<std::string> keys;
    for (const auto& [key, value] : document.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"outcome", "updated", "moved", "removed", "bytes_downloaded", "reason",
                                              "leftovers"}));
    EXPECT_EQ(document["outcome"], c.outcome);
    if (c.status == cli::kExitOk) {
      EXPECT_TRUE(document["reason"].is_null());
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(document["reason"]["code"], c.code);
      // Compares the whole of err, so a failed run may write this one line and nothing else.
      EXPECT_EQ("tarvelo-cli update: " + document["reason"]["message"].get<std::string>() + "\n", run.err);
    }
    // Takes away the journal a case wrote or left, which would decide how a later run starts.
    // Removing a file that is not there returns false and is no error.
    std::filesystem::remove(testing::PathFromUtf8(state.Journal()));
    ResetNewRelease();
    ResetClient();
  }
}

TEST_F(CliUpdateTest, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"update", "--list", "x.json"}, "Usage: tarvelo-cli update"},
      {{"update", "DIR"}, "Usage: tarvelo-cli update"},
      {{"update", "DIR", "--list", "l.json", "--jobs", "0"}, "--jobs"},
  };
  for (const Case& c : cases) {
    // A copy, since the table is const and "DIR" has to be replaced by the client's real path,
    // known only at run time.
    std::vector<std::string> args = c.args;
    for (std::string& arg : args) {
      if (arg == "DIR") arg = client;
    }
    CliRun run = RunTool(args);
    EXPECT_EQ(run.status, cli::kExitUsage);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // One check after the loop is enough, as none of the refused command lines may have changed the
  // folder.
  EXPECT_TRUE(Holds(oldList));
}

}  // namespace
}  // namespace tarvelo
